#include "init_clients.hpp"

#include "dao_conn.hpp"
#include "globals.hpp"
#include "tessadeck/workspace_kinds.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace tessadeck {

namespace {

void store(std::string& variable, const std::string& value, const char* label) {
    vb::trapped(label, [&] { variable = value; });
}
std::string load(const std::string& variable, const char* label) {
    return vb::trapped(label, [&] { return variable; });
}

// Keeps `given` in `variable` when it answers for interface I; an empty reference clears it.
template <class I>
void storeReference(com::ComPtr<com::IDispatch>& variable, const com::ComPtr<com::IDispatch>& given,
                    const char* label) {
    vb::trapped(label, [&] {
        if (!given) {
            variable.reset();
            return;
        }
        com::ComPtr<I> typed = given.as<I>();
        if (!typed) vb::raise(vb::err::TypeMismatch);
        variable = com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(typed.get()));
    });
}
com::ComPtr<com::IDispatch> loadReference(const com::ComPtr<com::IDispatch>& variable, const char* label) {
    return vb::trapped(label, [&] { return variable; });
}

}  // namespace

void InitClientsImpl::let_DefaultFeatures(const std::string& vData) {
    store(Globals::gsDefaultFeatures, vData, " (clsInitProperty.DefaultFeatures)");
}
std::string InitClientsImpl::get_DefaultFeatures() {
    return load(Globals::gsDefaultFeatures, " (clsInitProperty.DefaultFeatures)");
}
void InitClientsImpl::let_databaseName(const std::string& vData) {
    store(Globals::gsDatabaseName, vData, " (clsInitClients.databaseName)");
    forgetWorkspacePassword();
}
std::string InitClientsImpl::get_databaseName() {
    return load(Globals::gsDatabaseName, " (clsInitClients.databaseName)");
}
void InitClientsImpl::let_ContactID(const std::string& vData) {
    store(Globals::gsContactID, vData, " (clsInitClients.contactID)");
}
std::string InitClientsImpl::get_ContactID() { return load(Globals::gsContactID, " (clsInitClients.contactID)"); }
void InitClientsImpl::let_resultID(const std::string& vData) {
    store(Globals::gsResultID, vData, " (clsInitClients.resultID)");
}
std::string InitClientsImpl::get_resultID() { return load(Globals::gsResultID, " (clsInitClients.resultID)"); }

void InitClientsImpl::set_LyrCardDeck(com::ComPtr<com::IDispatch>& vData) {
    storeReference<_clsLyrCardColl>(Globals::goLyrCardDeck, vData, " (clsInitClients.LyrCARDDECK)");
}
com::ComPtr<com::IDispatch> InitClientsImpl::get_LyrCardDeck() {
    return loadReference(Globals::goLyrCardDeck, " (clsInitClients.LyrCARDDECK)");
}
void InitClientsImpl::set_LyrOtherCards(com::ComPtr<com::IDispatch>& vData) {
    storeReference<_clsLyrOtherColl>(Globals::goLyrOtherCards, vData, " (clsInitClients.LyrOtherCards)");
}
com::ComPtr<com::IDispatch> InitClientsImpl::get_LyrOtherCards() {
    return loadReference(Globals::goLyrOtherCards, " (clsInitClients.loLyrOtherCards)");
}
void InitClientsImpl::set_LyrTenantCards(com::ComPtr<com::IDispatch>& vData) {
    storeReference<_clsLyrTenantColl>(Globals::goLyrTenantCards, vData, " (clsInitClients.LyrTenantCards)");
}
com::ComPtr<com::IDispatch> InitClientsImpl::get_LyrTenantCards() {
    return loadReference(Globals::goLyrTenantCards, " (clsInitClients.loLyrTenantCards)");
}
void InitClientsImpl::set_LyrTradesCards(com::ComPtr<com::IDispatch>& vData) {
    storeReference<_clsLyrTradesColl>(Globals::goLyrTradesCards, vData, " (clsInitClients.LyrTradesCards)");
}
com::ComPtr<com::IDispatch> InitClientsImpl::get_LyrTradesCards() {
    return loadReference(Globals::goLyrTradesCards, " (clsInitClients.loLyrTradesCards)");
}
void InitClientsImpl::set_LyrOwnerCards(com::ComPtr<com::IDispatch>& vData) {
    storeReference<_clsLyrOwnerColl>(Globals::goLyrOwnerCards, vData, " (clsInitClients.LyrOwnerCards)");
}
com::ComPtr<com::IDispatch> InitClientsImpl::get_LyrOwnerCards() {
    return loadReference(Globals::goLyrOwnerCards, " (clsInitClients.loLyrOwnerCards)");
}

void InitClientsImpl::EditClientWizard(std::string lcontactID) {
    const auto keepAlive = self();  // a handler run during the yield may drop the last reference
    Globals::gsResultID.clear();
    Globals::gsContactID = lcontactID.empty() ? std::string("-1") : lcontactID;
    vb::DoEvents();
}

}  // namespace tessadeck
