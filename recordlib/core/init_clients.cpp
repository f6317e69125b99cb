/*
 * Implements clsInitClients as property accessors over the library-wide Globals variables, with
 * nothing kept in the object itself. Text properties copy strings in and out. Deck setters check
 * that the given object answers for the deck's interface before storing it. Each access runs under
 * vb::trapped with its own label. Setting the database path also makes the workspace password be
 * read again for the next clsDAOConn. EditClientWizard only records which contact to edit, clears
 * the previous result and yields once to the message loop.
 */
#include "init_clients.hpp"

#include "dao_conn.hpp"
#include "globals.hpp"
#include "tessadeck/workspace_kinds.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace tessadeck {

namespace {

// Keeps `given` in `variable` when it answers for interface I; an empty reference clears it.
template <class I>
void storeReference(com::ComPtr<com::IDispatch>& variable, const com::ComPtr<com::IDispatch>& given,
                    const char* label) {
    // A null reference clears the variable without any interface check, so a caller can always
    // release a stored deck.
    vb::trapped(label, [&] {
        if (!given) {
            variable.reset();
            return;
        }
        // If the object does not answer for I, Type Mismatch is raised before the assignment, so
        // the stored reference stays as it was.
        com::ComPtr<I> typed = given.as<I>();
        if (!typed) vb::raise(vb::err::TypeMismatch);
        // What is kept is the pointer obtained through I, viewed as IDispatch, not `given` itself.
        variable = com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(typed.get()));
    });
}

}  // namespace

// A text property over a library-wide variable, each access trapped with `label`.
#define TESSADECK_GLOBAL_TEXT(name, variable, label)                                                   \
    void InitClientsImpl::let_##name(const std::string& vData) {                                       \
        vb::trapped(label, [&] { Globals::variable = vData; });                                       \
    }                                                                                                  \
    std::string InitClientsImpl::get_##name() { return vb::trapped(label, [&] { return Globals::variable; }); }

// Each expansion defines a let/get pair; the DefaultFeatures label names clsInitProperty, so that
// property's errors carry that name.
TESSADECK_GLOBAL_TEXT(DefaultFeatures, gsDefaultFeatures, " (clsInitProperty.DefaultFeatures)")
TESSADECK_GLOBAL_TEXT(ContactID, gsContactID, " (clsInitClients.contactID)")
TESSADECK_GLOBAL_TEXT(resultID, gsResultID, " (clsInitClients.resultID)")

void InitClientsImpl::let_databaseName(const std::string& vData) {
    vb::trapped(" (clsInitClients.databaseName)", [&] { Globals::gsDatabaseName = vData; });
    // Runs after the path is stored, so the next clsDAOConn created reads the password from the
    // registry instead of reusing the one kept for the old path.
    forgetWorkspacePassword();
}
std::string InitClientsImpl::get_databaseName() {
    return vb::trapped(" (clsInitClients.databaseName)", [&] { return Globals::gsDatabaseName; });
}

// A deck reference: set keeps an object answering for Iface (storeReference), get returns it.
#define TESSADECK_SHARED_DECK(name, Iface, setLabel, getLabel)                  \
    void InitClientsImpl::set_##name(com::ComPtr<com::IDispatch>& vData) {      \
        storeReference<Iface>(Globals::go##name, vData, setLabel);              \
    }                                                                           \
    com::ComPtr<com::IDispatch> InitClientsImpl::get_##name() {                 \
        return vb::trapped(getLabel, [&] { return Globals::go##name; });        \
    }

// go##name pastes the property name onto the Globals variable, e.g. LyrCardDeck gives
// Globals::goLyrCardDeck; for the four kind decks the get label (loLyr...) differs from the set
// label.
TESSADECK_SHARED_DECK(LyrCardDeck, _clsLyrCardColl, " (clsInitClients.LyrCARDDECK)", " (clsInitClients.LyrCARDDECK)")
TESSADECK_SHARED_DECK(LyrOtherCards, _clsLyrOtherColl, " (clsInitClients.LyrOtherCards)",
                      " (clsInitClients.loLyrOtherCards)")
TESSADECK_SHARED_DECK(LyrTenantCards, _clsLyrTenantColl, " (clsInitClients.LyrTenantCards)",
                      " (clsInitClients.loLyrTenantCards)")
TESSADECK_SHARED_DECK(LyrTradesCards, _clsLyrTradesColl, " (clsInitClients.LyrTradesCards)",
                      " (clsInitClients.loLyrTradesCards)")
TESSADECK_SHARED_DECK(LyrOwnerCards, _clsLyrOwnerColl, " (clsInitClients.LyrOwnerCards)",
                      " (clsInitClients.loLyrOwnerCards)")

void InitClientsImpl::EditClientWizard(std::string lcontactID) {
    const auto keepAlive = self();  // a handler run during the yield may drop the last reference
    // Clears the result before the new contact is set, so resultID no longer holds an answer given
    // for an earlier contact.
    Globals::gsResultID.clear();
    // An empty ID is stored as "-1"; e.g. "" stores "-1" and "42" stores "42".
    Globals::gsContactID = lcontactID.empty() ? std::string("-1") : lcontactID;
    // Pending messages run here, and their handlers see the contact and result set just above.
    vb::DoEvents();
}

}  // namespace tessadeck
