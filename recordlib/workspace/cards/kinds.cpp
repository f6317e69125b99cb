/*
 * Implements the kind objects' Update and Refresh, the generic role steps, the four kinds' labels
 * and role tables, and the kind collections' Add, Refresh and Remove. Each role step walks a list
 * of positions into the kind's RoleValue table and calls the member pointers stored there. To give
 * a kind a new value, add a RoleValue and put its position in the step lists. Members that reach
 * the workspace first open a SharedWorkspaceConnection, so the role rows and the deck share it.
 * They also hold self(), so the object stays alive through calls that yield.
 */
#include "kinds.hpp"

#include <functional>
#include <optional>

#include "card.hpp"
#include "card_deck.hpp"
#include "com/create.hpp"
#include "shared_workspace_connection.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

com::ComPtr<_clsLyrCard> requireCard(const com::ComPtr<_clsLyrCard>& card) {
    // An empty reference raises ObjectNotSet; otherwise the same reference is returned, so callers
    // can chain calls on it.
    if (!card) vb::raise(vb::err::ObjectNotSet);
    return card;
}

namespace {

// True for every kind except the other kind, whose RoleRows is NoRoleRows; it switches each role
// step on or off at compile time.
template <class Traits>
constexpr bool kHasRoleRows = !std::is_same_v<typename Traits::RoleRows, NoRoleRows>;

// The role rows of one contact, loaded by themselves.
template <class Rows>
com::ComPtr<Rows> rolesOfContact(_clsLyrCard& card) {
    auto rows = com::make<Rows>();
    // The filter is set before Refresh, so only this contact's role rows are loaded.
    rows->let_RefreshFilter("ContactID = " + frame::bareNumber(card.get_ContactID()));
    rows->Refresh();
    return rows;
}

// ---- the role steps, walking the kind's role table -------------------------------------------

// A new role row of `kind`'s contact number with its added values, inserted through `rows`;
// the kind takes the row's key.
template <class Traits>
void addRole(frame::TableWriter<typename Traits::RowRecord>& rows, typename Traits::KindIface& kind) {
    const auto& role = Traits::kRole;
    const auto record = com::make<typename Traits::RowRecord>();
    typename Traits::RowIface& row = *record;
    // ContactID comes from the kind's ClientID, which the collection's Add sets from the new
    // ContactID just before it calls this step.
    row.let_ContactID(kind.get_ClientID());
    // Each position in role.added copies one kind value into the matching row column; for owners
    // that is only PaymentOption.
    for (uint8_t at : role.added) (row.*role.values[at].rowLet)((kind.*role.values[at].kindGet)());
    // After the row is added, the key value (such as OwnerID) is read from the row into the kind.
    rows.add(*record);
    const auto& key = role.values[role.key];
    (kind.*key.kindLet)((row.*key.rowGet)());
}

// The values of the row held under `key` in `rows`, each looked up again and taken by `attempt`.
template <class Traits>
void copyRole(typename Traits::RoleRows& rows, typename Traits::KindIface& kind, const std::string& key,
              const std::function<void(const std::function<void()>&)>& attempt) {
    const auto& role = Traits::kRole;
    // Each value looks the row up again by key and runs inside attempt, so once errors are being
    // ignored, a missing row skips only that one value.
    for (uint8_t at : role.copied)
        attempt([&] { (kind.*role.values[at].kindLet)(((*rows.get_Item(vb::Variant(key))).*role.values[at].rowGet)()); });
}

// The kind's row, selected by the key the kind holds, written with the kind's values.
template <class Traits>
void updateRole(typename Traits::KindIface& kind, _clsLyrCard& card) {
    const auto& role = Traits::kRole;
    // A fresh record is filled with ContactID and the updated values and then written; every role
    // kind's updated list includes its key.
    com::ComPtr<typename Traits::RowIface> row = com::make<typename Traits::RowRecord>()->self();
    row->let_ContactID(card.get_ContactID());
    for (uint8_t at : role.updated) ((*row).*role.values[at].rowLet)((kind.*role.values[at].kindGet)());
    row->Update();
}

// The kind's values, from the row of its card's contact read now.
template <class Traits>
void reloadRole(typename Traits::KindImpl& kind, _clsLyrCard& card) {
    const auto& role = Traits::kRole;
    auto rows = rolesOfContact<typename Traits::RoleRows>(card);
    // The row is fetched under the contact number's text.
    auto row = rows->get_Item(vb::Variant(card.get_ContactID().text()));
    // True for owners and trades, which write the card's ContactID back through the kind before
    // taking values; tenants skip this.
    if (role.reloadSetsCardContactID) kind.let_CardContactID(card.get_ContactID());
    // For tenants this takes TenantID, then AgreementID, then PropertyID from the same AgreementID
    // column, so both kind values end up equal.
    for (uint8_t at : role.reloaded) (kind.*role.values[at].kindLet)(((*row).*role.values[at].rowGet)());
}

// ---- kind objects' Update and Refresh --------------------------------------------------------

// The shared deck's card of the card's contact, reloaded from the workspace.
void refreshDeckCard(com::ComPtr<_clsLyrCardColl>& deck, _clsLyrCard& card) {
    if (!deck) vb::raise(vb::err::ObjectNotSet);
    // The deck's card is fetched under the contact number's text and then reloaded.
    deck->get_Item(vb::Variant(card.get_ContactID().text()))->Refresh();
}

// The kind object's Update: save the card, then its role row, then reload the deck's card.
template <class Traits, class Kind>
bool updateKind(Kind& kind, com::ComPtr<_clsLyrCardColl>& deck) {
    // Unlike refreshKind, these steps are not wrapped in trapped, so no label is added to their
    // errors.
    const auto keepAlive = kind.self();
    const SharedWorkspaceConnection operation;
    const auto card = requireCard(kind.get_ClientCard());
    // The card is saved first, then its role row, then the deck's copy is reloaded.
    card->Update();
    if constexpr (kHasRoleRows<Traits>) updateRole<Traits>(kind, *card);
    refreshDeckCard(deck, *card);
    // False is returned even when every step succeeds.
    return false;
}

// The kind object's Refresh: reload the card, the deck's card, then the role values.
template <class Traits, class Kind>
bool refreshKind(Kind& kind, com::ComPtr<_clsLyrCardColl>& deck) {
    return vb::trapped(Traits::kLabels.kindRefresh, [&] {
        const auto keepAlive = kind.self();
        const SharedWorkspaceConnection operation;
        const auto card = requireCard(kind.get_ClientCard());
        // The card is reloaded first, so the deck lookup and the role lookup both use its fresh
        // ContactID.
        card->Refresh();
        refreshDeckCard(deck, *card);
        if constexpr (kHasRoleRows<Traits>) reloadRole<Traits>(kind, *card);
        return false;
    });
}

}  // namespace

// Defines Update and Refresh for one kind by forwarding to the generic helpers with that kind's
// traits.
#define TESSADECK_KIND_DEFINITIONS(Kind, Traits)                                                          \
    bool Kind::Update(com::ComPtr<_clsLyrCardColl>& roLyrCardColl) { return updateKind<Traits>(*this, roLyrCardColl); } \
    bool Kind::Refresh(com::ComPtr<_clsLyrCardColl>& roLyrCardColl) { return refreshKind<Traits>(*this, roLyrCardColl); }

TESSADECK_KIND_DEFINITIONS(OtherKind, OtherTraits)
TESSADECK_KIND_DEFINITIONS(OwnerKind, OwnerTraits)
TESSADECK_KIND_DEFINITIONS(TenantKind, TenantTraits)
TESSADECK_KIND_DEFINITIONS(TradesKind, TradesTraits)

// ---- the kinds' labels and role tables --------------------------------------------------------

const KindLabels OtherTraits::kLabels{" (clsLyrCardColl.Item)", " (clsLyrOtherColl.Add)", " (clsOtherColl.Refresh)",
                                      " (clsLyrOtherColl.Delete)", " (clsLyrOther.Refresh)"};
// The other kind's role table is empty, and no role step reads it because kHasRoleRows is false
// for it.
const RoleColumns<_clsLyrOther, NoRoleRow> OtherTraits::kRole{};

// Owners: the payment option, and the row key OwnerID.
namespace {
// Positions in kOwnerValues; the step lists below name values by these positions.
enum : uint8_t { OwnerPaymentOption, OwnerKey };
constexpr RoleValue<_clsLyrOwner, _clsOwners> kOwnerValues[] = {
    TESSADECK_ROLE_VALUE(_clsLyrOwner, _clsOwners, PaymentOption, PaymentOption),
    TESSADECK_ROLE_VALUE(_clsLyrOwner, _clsOwners, OwnerID, OwnerID),
};
constexpr uint8_t kOwnerAdded[] = {OwnerPaymentOption};
// The copied, updated and reloaded steps all use this list, so every step after Add moves both the
// payment option and the key.
constexpr uint8_t kOwnerKept[] = {OwnerPaymentOption, OwnerKey};
}  // namespace
const KindLabels OwnerTraits::kLabels{" (clsLyrCardColl.Item)", " (clsLyrOwnerColl.Add)", " (clsCardColl.Refresh)",
                                      " (clsLyrOwnerColl.Remove)", " (clsLyrOwner.Refresh)"};
const RoleColumns<_clsLyrOwner, _clsOwners> OwnerTraits::kRole{kOwnerValues, OwnerKey,   kOwnerAdded, kOwnerKept,
                                                              kOwnerKept,   kOwnerKept, true};

// Tenants: PropertyID mirrors the row's AgreementID and is never written; the row key TenantID.
namespace {
// PropertyID and AgreementID both map to the row's AgreementID column.
enum : uint8_t { TenantProperty, TenantAgreement, TenantKey };
constexpr RoleValue<_clsLyrTenant, _clsTenants> kTenantValues[] = {
    TESSADECK_ROLE_VALUE(_clsLyrTenant, _clsTenants, PropertyID, AgreementID),
    TESSADECK_ROLE_VALUE(_clsLyrTenant, _clsTenants, AgreementID, AgreementID),
    TESSADECK_ROLE_VALUE(_clsLyrTenant, _clsTenants, TenantID, TenantID),
};
// Add writes only the agreement; the key is taken from the row afterwards.
constexpr uint8_t kTenantAdded[] = {TenantAgreement};
constexpr uint8_t kTenantCopied[] = {TenantProperty, TenantAgreement, TenantKey};
// PropertyID is never written to the row; it only appears in the copied and reloaded lists.
constexpr uint8_t kTenantUpdated[] = {TenantAgreement, TenantKey};
constexpr uint8_t kTenantReloaded[] = {TenantKey, TenantAgreement, TenantProperty};
}  // namespace
const KindLabels TenantTraits::kLabels{" (clsLyrCardColl.Item)", " (clsLyrTenantColl.Add)", " (clsCardColl.Refresh)",
                                       " (clsLyrTenantColl.Remove)", " (clsLyrTenant.Refresh)"};
// The final false means the kind's Refresh does not write the card's ContactID back.
const RoleColumns<_clsLyrTenant, _clsTenants> TenantTraits::kRole{
    kTenantValues, TenantKey, kTenantAdded, kTenantCopied, kTenantUpdated, kTenantReloaded, false};

// TradesPerson: four texts, and the row key TradesPersonID as the kind's TradesID.
namespace {
// The key position maps the kind's TradesID to the row's TradespersonID column.
enum : uint8_t { TradesPaymentOption, TradesPaymentTerms, TradesABN, TradesServices, TradesKey };
constexpr RoleValue<_clsLyrTrades, _clsTradesPerson> kTradesValues[] = {
    TESSADECK_ROLE_VALUE(_clsLyrTrades, _clsTradesPerson, PaymentOption, PaymentOption),
    TESSADECK_ROLE_VALUE(_clsLyrTrades, _clsTradesPerson, PaymentTerms, PaymentTerms),
    TESSADECK_ROLE_VALUE(_clsLyrTrades, _clsTradesPerson, ABN, ABN),
    TESSADECK_ROLE_VALUE(_clsLyrTrades, _clsTradesPerson, Services, Services),
    TESSADECK_ROLE_VALUE(_clsLyrTrades, _clsTradesPerson, TradesID, TradespersonID),
};
// Add writes the four texts but not the key, which comes from the row.
constexpr uint8_t kTradesAdded[] = {TradesABN, TradesPaymentOption, TradesPaymentTerms, TradesServices};
constexpr uint8_t kTradesCopied[] = {TradesPaymentOption, TradesPaymentTerms, TradesABN, TradesServices, TradesKey};
// This one list serves both the updated and the reloaded steps.
constexpr uint8_t kTradesSaved[] = {TradesKey, TradesPaymentTerms, TradesPaymentOption, TradesServices, TradesABN};
}  // namespace
const KindLabels TradesTraits::kLabels{" (clsLyrTradesColl.Item)", " (clsLyrTradesColl.Add)",
                                       " (clsCardColl.Refresh)", " (clsLyrTradesColl.Remove)",
                                       " (clsLyrTrade.Refresh)"};
const RoleColumns<_clsLyrTrades, _clsTradesPerson> TradesTraits::kRole{
    kTradesValues, TradesKey, kTradesAdded, kTradesCopied, kTradesSaved, kTradesSaved, true};

// ---- kind collections ------------------------------------------------------------------------

template <class Traits>
bool KindCollection<Traits>::Add(com::ComPtr<KindIface> roKind, com::ComPtr<_clsLyrCardColl>& roLyrCardColl) {
    // Any error is raised under the kind's add label.
    return vb::trapped(Traits::kLabels.add, [&] {
        const auto keepAlive = this->self();
        const com::ComPtr<_clsLyrCardColl> deck = roLyrCardColl;
        const SharedWorkspaceConnection operation;  // the role rows' and the deck's
        std::optional<frame::TableWriter<typename Traits::RowRecord>> rows;
        // The role writer exists only for role kinds, and it is created inside the shared
        // connection before any card work starts.
        if constexpr (kHasRoleRows<Traits>) rows.emplace();
        if (!roKind) vb::raise(vb::err::ObjectNotSet);
        com::ComPtr<_clsLyrCard> card = requireCard(roKind->get_ClientCard());
        // The kind text is written into ClientType before the deck adds the card, so the deck
        // files the card under this kind's category.
        card->let_ClientType(vb::Variant(Traits::kKind.text));
        if (!deck) vb::raise(vb::err::ObjectNotSet);
        deck->Add(card);
        // If the deck's Add leaves ContactID empty, Add returns False with no role row and no held
        // entry.
        if (card->get_ContactID().isEmpty()) return false;
        roKind->let_ClientID(card->get_ContactID());
        if constexpr (kHasRoleRows<Traits>) addRole<Traits>(*rows, *roKind);
        // The kind is held under its ClientID as text; for example, ContactID 42 is held under
        // "42".
        this->items_.held.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(roKind.get())), roKind->get_ClientID().text());
        return true;
    });
}

template <class Traits>
void KindCollection<Traits>::Refresh() {
    vb::trapped(Traits::kLabels.refresh, [&] {
        const auto keepAlive = this->self();
        const SharedWorkspaceConnection operation;
        // The held items are cleared first, so the load replaces the previous contents instead of
        // adding to them.
        this->items_.held = vb::Collection{};
        // A private deck is used, not the caller's. It is tagged with the kind's deckTag and
        // filtered to its category, for example "CategoryID1 = 11" for owners.
        com::ComPtr<CardDeckImpl> deck = com::make<CardDeckImpl>();
        com::ComPtr<typename Traits::RoleRows> rows;
        if constexpr (kHasRoleRows<Traits>) rows = com::make<typename Traits::RoleRows>();
        deck->let_Tag(std::string(Traits::kKind.deckTag));
        deck->let_RefreshFilter("CategoryID1 = " + std::to_string(Traits::kKind.category));
        deck->Refresh();
        // rows is null for the other kind, so no role refresh runs for it.
        if (rows) rows->Refresh();

        // Once the first card has reached its role step, a failing step of a role kind is
        // skipped and the next one runs, to the end of the load.
        bool ignoring = false;
        // Until ignoring is set, a step's error escapes and ends the load through trapped; after
        // that, a vb::Error is swallowed and the next step runs.
        auto attempt = [&](const std::function<void()>& step) {
            if (!ignoring) return step();
            try {
                step();
            } catch (const vb::Error&) {
            }
        };
        int32_t id = 0;  // a conversion that fails leaves the number before it
        for (const vb::Variant& entry : deck->items()) {
            com::ComPtr<typename Traits::KindImpl> kind;
            attempt([&] { kind = com::make<typename Traits::KindImpl>(); });
            attempt([&] {
                if (!kind) vb::raise(vb::err::ObjectNotSet);
                auto card = com::ComPtr<com::IDispatch>(entry.object()).as<_clsLyrCard>();
                kind->set_ClientCard(card);
            });
            // id outlives each card, so if this read fails, the card is held under the previous
            // card's number.
            attempt([&] { id = com::get(entry.object(), "ContactID").toLong(); });
            attempt([&] {
                if (!kind) vb::raise(vb::err::ObjectNotSet);
                kind->let_ClientID(id);
            });
            // Set right after the first card's ClientID step, and only for role kinds, so the
            // other kind never ignores errors.
            if (kHasRoleRows<Traits>) ignoring = true;
            const std::string key = vb::Variant(id).text();
            if constexpr (kHasRoleRows<Traits>) {
                // copyRole runs only when a kind object exists, and each value it copies is a
                // separate attempt.
                if (kind) copyRole<Traits>(*rows, *kind, key, attempt);
            }
            attempt([&] {
                if (!kind) vb::raise(vb::err::ObjectNotSet);
                // The pointer is cast to KindIface, so the held dispatch is the kind's interface.
                this->items_.held.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(static_cast<KindIface*>(kind.get()))), key);
            });
        }
    });
}

template <class Traits>
bool KindCollection<Traits>::Remove(const std::string& vsFilter, com::ComPtr<_clsLyrCardColl>& roLyrCardColl) {
    return vb::trapped(Traits::kLabels.remove, [&] {
        const auto keepAlive = this->self();
        const com::ComPtr<_clsLyrCardColl> deck = roLyrCardColl;
        const SharedWorkspaceConnection operation;
        if constexpr (kHasRoleRows<Traits>) {
            // vsFilter is treated as a contact number; for example, "42" gives "ContactID = 42",
            // and bareNumber rejects anything else.
            const std::string condition = "ContactID = " + frame::bareNumber(vb::Variant(vsFilter));
            com::make<typename Traits::RoleRows>()->Remove(condition);
        }
        // The entry is removed under the same text, so vsFilter must be the ClientID text the kind
        // was held under.
        this->items_.held.Remove(vb::Variant(vsFilter));
        if (!deck) vb::raise(vb::err::ObjectNotSet);
        // The deck removes the card's rows last, after the role rows and the held entry.
        deck->Remove(vsFilter);
        return true;
    });
}

// Explicit instantiations for the four kinds, because the member templates are defined only in
// this file.
template class KindCollection<OtherTraits>;
template class KindCollection<OwnerTraits>;
template class KindCollection<TenantTraits>;
template class KindCollection<TradesTraits>;

}  // namespace tessadeck::workspace
