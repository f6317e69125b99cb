#include "transfer/staging.hpp"

#include "state/globals.hpp"

namespace transfer {

std::string ReadProgress::report(const std::string& message) const {
    if (step.empty()) return message;
    return message + (row.empty() ? " While " : " At " + row + ", while ") + step + ".";
}

void tagAddress(const WorkspaceObjects& objects, _clsCAddress& address, int position) {
    const auto tag = objects.AddressTagsColl->get_Item(vb::Variant(std::int32_t{position}));
    address.let_AddressTagID(tag->get_AddressTagID());
    address.let_AddressTag(tag->get_AddressTagString());
}

void tagPhone(const WorkspaceObjects& objects, _clsCPhone& phone, int position) {
    const auto tag = objects.PhoneTagsColl->get_Item(vb::Variant(std::int32_t{position}));
    phone.let_PhoneTagID(tag->get_PhoneTagID());
    phone.let_PhoneTag(tag->get_PhoneTagString());
}

vb::Variant phoneTagText(const WorkspaceObjects& objects, int position) {
    return objects.PhoneTagsColl->get_Item(vb::Variant(std::int32_t{position}))->get_PhoneTagString();
}

com::ComPtr<_clsLyrCard> newCard() { return com::createInstance<_clsLyrCard>(clsLyrCard::clsid); }
com::ComPtr<_clsCAddress> newAddress() { return com::createInstance<_clsCAddress>(clsCAddress::clsid); }
com::ComPtr<_clsCAddressColl> newAddressColl() { return com::createInstance<_clsCAddressColl>(clsCAddressColl::clsid); }
com::ComPtr<_clsCPhone> newPhone() { return com::createInstance<_clsCPhone>(clsCPhone::clsid); }
com::ComPtr<_clsCPhoneColl> newPhoneColl() { return com::createInstance<_clsCPhoneColl>(clsCPhoneColl::clsid); }

StagingBatch::StagingBatch(std::int64_t rows) {
    if (rows > 0) batch_.emplace(globals::WorkspacePath, kStatementsPerCommit);
}

void StagingBatch::commit() {
    if (batch_) batch_->commit();
}

namespace {

// The kind object is made in its program-wide variable (`current`, such as CurrentTenant) and
// let go of once its collection's Add returns; after a failed Add it stays there.
template <class KindIface, class KindClass, class CollIface>
void stageAs(const com::ComPtr<CollIface>& collection, com::ComPtr<_clsLyrCardColl> deck, com::ComPtr<KindIface>& current,
             com::ComPtr<_clsLyrCard>& card, com::ComPtr<_clsCAddressColl>& addresses, com::ComPtr<_clsCPhoneColl>& phones) {
    if (!collection || !deck) vb::raise(vb::err::ObjectNotSet);
    current = com::createInstance<KindIface>(KindClass::clsid);
    current->set_ClientCard(card);
    current->set_AddressColl(addresses);
    current->set_PhonesColl(phones);
    collection->Add(current, deck);
    current.reset();
}

}  // namespace

void stageCard(const WorkspaceObjects& objects, const std::string& kind, com::ComPtr<_clsLyrCard>& card,
               com::ComPtr<_clsCAddressColl>& addresses, com::ComPtr<_clsCPhoneColl>& phones,
               ReadProgress& progress) {
    progress.step = "writing the card into the workspace";
    if (kind == "Tenant")
        stageAs<_clsLyrTenant, clsLyrTenant>(objects.TenantCards, objects.CardDeck, globals::CurrentTenant, card,
                                             addresses, phones);
    else if (kind == "Owner")
        stageAs<_clsLyrOwner, clsLyrOwner>(objects.OwnerCards, objects.CardDeck, globals::CurrentOwner, card, addresses,
                                           phones);
    else if (kind == "Trades")
        stageAs<_clsLyrTrades, clsLyrTrades>(objects.TradesCards, objects.CardDeck, globals::CurrentTrades, card,
                                             addresses, phones);
    else
        stageAs<_clsLyrOther, clsLyrOther>(objects.OtherCards, objects.CardDeck, globals::CurrentOther, card, addresses,
                                           phones);
}

}  // namespace transfer
