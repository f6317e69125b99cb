#include "kinds.hpp"

#include "card.hpp"
#include "card_deck.hpp"
#include "com/create.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

com::ComPtr<_clsLyrCard> requireCard(const com::ComPtr<_clsLyrCard>& card) {
    if (!card) vb::raise(vb::err::ObjectNotSet);
    return card;
}

namespace {

com::ComPtr<_clsLyrCard> blankCard() { return com::make<CardImpl>()->self(); }

// The shared deck's card of the card's contact, reloaded from the workspace.
void refreshDeckCard(com::ComPtr<_clsLyrCardColl>& deck, _clsLyrCard& card) {
    if (!deck) vb::raise(vb::err::ObjectNotSet);
    deck->get_Item(vb::Variant(card.get_ContactID().text()))->Refresh();
}

// The kind object's Update: save the card, then its role row, then reload the deck's card.
template <class Traits, class Kind>
bool updateKind(Kind& kind, com::ComPtr<_clsLyrCardColl>& deck) {
    const auto keepAlive = kind.self();
    const auto card = requireCard(kind.get_ClientCard());
    card->Update();
    Traits::updateRole(kind, *card);
    refreshDeckCard(deck, *card);
    return false;
}

// The kind object's Refresh: reload the card, the deck's card, then the role values.
template <class Traits, class Kind>
bool refreshKind(Kind& kind, com::ComPtr<_clsLyrCardColl>& deck) {
    return vb::trapped(Traits::kLabels.kindRefresh, [&] {
        const auto keepAlive = kind.self();
        const auto card = requireCard(kind.get_ClientCard());
        card->Refresh();
        refreshDeckCard(deck, *card);
        Traits::refreshRole(kind, *card);
        return false;
    });
}

template <class Traits>
constexpr bool kHasRoleRows = !std::is_same_v<typename Traits::RoleRows, NoRoleRows>;

// A new collection of the kind's role rows on `connection` (its own when null); none for the
// other kind.
template <class Traits>
com::ComPtr<typename Traits::RoleRows> roleRows(const std::shared_ptr<TableConnection>& connection) {
    if constexpr (kHasRoleRows<Traits>) return com::make<typename Traits::RoleRows>(connection);
    else return {};
}

// The role rows of one contact, loaded by themselves.
template <class Rows>
com::ComPtr<Rows> rolesOfContact(_clsLyrCard& card) {
    auto rows = com::make<Rows>();
    rows->let_RefreshFilter("ContactID = " + frame::bareNumber(card.get_ContactID()));
    rows->Refresh();
    return rows;
}

}  // namespace

// ---- kind objects ---------------------------------------------------------------------------

#define TESSADECK_KIND_DEFINITIONS(Kind, Traits)                                                          \
    Kind::Kind() : card_(blankCard()) {}                                                                  \
    bool Kind::Update(com::ComPtr<_clsLyrCardColl>& roLyrCardColl) { return updateKind<Traits>(*this, roLyrCardColl); } \
    bool Kind::Refresh(com::ComPtr<_clsLyrCardColl>& roLyrCardColl) { return refreshKind<Traits>(*this, roLyrCardColl); }

TESSADECK_KIND_DEFINITIONS(OtherKind, OtherTraits)
TESSADECK_KIND_DEFINITIONS(OwnerKind, OwnerTraits)
TESSADECK_KIND_DEFINITIONS(TenantKind, TenantTraits)
TESSADECK_KIND_DEFINITIONS(TradesKind, TradesTraits)

// ---- Other: no role table --------------------------------------------------------------------

const char* const OtherTraits::kKindText = "Other";
const char* const OtherTraits::kDeckTag = "Others";
const char* const OtherTraits::kCondition = "CategoryID1 = 10";
const KindLabels OtherTraits::kLabels{" (clsLyrCardColl.Item)", " (clsLyrOtherColl.Add)", " (clsOtherColl.Refresh)",
                                      " (clsLyrOtherColl.Delete)", " (clsLyrOther.Refresh)"};
const bool OtherTraits::kIgnoresErrorsFromRoleStep = false;
void OtherTraits::addRole(NoRoleRows*, _clsLyrOther&) {}
void OtherTraits::copyRole(NoRoleRows&, _clsLyrOther&, const std::string&,
                           const std::function<void(const std::function<void()>&)>&) {}
void OtherTraits::updateRole(_clsLyrOther&, _clsLyrCard&) {}
void OtherTraits::refreshRole(OtherKind&, _clsLyrCard&) {}

// ---- Owner: Owners -----------------------------------------------------------------------

const char* const OwnerTraits::kKindText = "Owner";
const char* const OwnerTraits::kDeckTag = "Suppliers";
const char* const OwnerTraits::kCondition = "CategoryID1 = 11";
const KindLabels OwnerTraits::kLabels{" (clsLyrCardColl.Item)", " (clsLyrOwnerColl.Add)", " (clsCardColl.Refresh)",
                                      " (clsLyrOwnerColl.Remove)", " (clsLyrOwner.Refresh)"};
const bool OwnerTraits::kIgnoresErrorsFromRoleStep = true;

void OwnerTraits::addRole(OwnersCollection* rows, _clsLyrOwner& kind) {
    com::ComPtr<_clsOwners> row = com::make<OwnersRecord>()->self();
    row->let_ContactID(kind.get_ClientID());
    row->let_PaymentOption(kind.get_PaymentOption());
    rows->Add(row);
    kind.let_OwnerID(row->get_OwnerID());
}
void OwnerTraits::copyRole(OwnersCollection& rows, _clsLyrOwner& kind, const std::string& key,
                           const std::function<void(const std::function<void()>&)>& attempt) {
    attempt([&] { kind.let_PaymentOption(rows.get_Item(vb::Variant(key))->get_PaymentOption()); });
    attempt([&] { kind.let_OwnerID(rows.get_Item(vb::Variant(key))->get_OwnerID()); });
}
void OwnerTraits::updateRole(_clsLyrOwner& kind, _clsLyrCard& card) {
    com::ComPtr<_clsOwners> row = com::make<OwnersRecord>()->self();
    row->let_ContactID(card.get_ContactID());
    row->let_PaymentOption(kind.get_PaymentOption());
    row->let_OwnerID(kind.get_OwnerID());
    row->Update();
}
void OwnerTraits::refreshRole(OwnerKind& kind, _clsLyrCard& card) {
    auto rows = rolesOfContact<OwnersCollection>(card);
    auto row = rows->get_Item(vb::Variant(card.get_ContactID().text()));
    kind.let_CardContactID(card.get_ContactID());
    kind.let_PaymentOption(row->get_PaymentOption());
    kind.let_OwnerID(row->get_OwnerID());
}

// ---- Tenant: Tenants (PropertyID mirrors AgreementID; it is never written) ----------------

const char* const TenantTraits::kKindText = "Tenant";
const char* const TenantTraits::kDeckTag = "Customers";
const char* const TenantTraits::kCondition = "CategoryID1 = 7";
const KindLabels TenantTraits::kLabels{" (clsLyrCardColl.Item)", " (clsLyrTenantColl.Add)", " (clsCardColl.Refresh)",
                                       " (clsLyrTenantColl.Remove)", " (clsLyrTenant.Refresh)"};
const bool TenantTraits::kIgnoresErrorsFromRoleStep = true;

void TenantTraits::addRole(TenantsCollection* rows, _clsLyrTenant& kind) {
    com::ComPtr<_clsTenants> row = com::make<TenantsRecord>()->self();
    row->let_ContactID(kind.get_ClientID());
    row->let_AgreementID(kind.get_AgreementID());
    rows->Add(row);
    kind.let_TenantID(row->get_TenantID());
}
void TenantTraits::copyRole(TenantsCollection& rows, _clsLyrTenant& kind, const std::string& key,
                            const std::function<void(const std::function<void()>&)>& attempt) {
    attempt([&] { kind.let_PropertyID(rows.get_Item(vb::Variant(key))->get_AgreementID()); });
    attempt([&] { kind.let_AgreementID(rows.get_Item(vb::Variant(key))->get_AgreementID()); });
    attempt([&] { kind.let_TenantID(rows.get_Item(vb::Variant(key))->get_TenantID()); });
}
void TenantTraits::updateRole(_clsLyrTenant& kind, _clsLyrCard& card) {
    com::ComPtr<_clsTenants> row = com::make<TenantsRecord>()->self();
    row->let_ContactID(card.get_ContactID());
    row->let_AgreementID(kind.get_AgreementID());
    row->let_TenantID(kind.get_TenantID());
    row->Update();
}
void TenantTraits::refreshRole(TenantKind& kind, _clsLyrCard& card) {
    auto rows = rolesOfContact<TenantsCollection>(card);
    auto row = rows->get_Item(vb::Variant(card.get_ContactID().text()));
    kind.let_TenantID(row->get_TenantID());
    kind.let_AgreementID(row->get_AgreementID());
    kind.let_PropertyID(row->get_AgreementID());
}

// ---- Tradesperson: TradesPerson ------------------------------------------------------------

const char* const TradesTraits::kKindText = "Trades";
const char* const TradesTraits::kDeckTag = "Employees";
const char* const TradesTraits::kCondition = "CategoryID1 = 8";
const KindLabels TradesTraits::kLabels{" (clsLyrTradesColl.Item)", " (clsLyrTradesColl.Add)",
                                       " (clsCardColl.Refresh)", " (clsLyrTradesColl.Remove)",
                                       " (clsLyrTrade.Refresh)"};
const bool TradesTraits::kIgnoresErrorsFromRoleStep = true;

void TradesTraits::addRole(TradesPersonCollection* rows, _clsLyrTrades& kind) {
    com::ComPtr<_clsTradesPerson> row = com::make<TradesPersonRecord>()->self();
    row->let_ContactID(kind.get_ClientID());
    row->let_ABN(kind.get_ABN());
    row->let_PaymentOption(kind.get_PaymentOption());
    row->let_PaymentTerms(kind.get_PaymentTerms());
    row->let_Services(kind.get_Services());
    rows->Add(row);
    kind.let_TradesID(row->get_TradespersonID());
}
void TradesTraits::copyRole(TradesPersonCollection& rows, _clsLyrTrades& kind, const std::string& key,
                            const std::function<void(const std::function<void()>&)>& attempt) {
    attempt([&] { kind.let_PaymentOption(rows.get_Item(vb::Variant(key))->get_PaymentOption()); });
    attempt([&] { kind.let_PaymentTerms(rows.get_Item(vb::Variant(key))->get_PaymentTerms()); });
    attempt([&] { kind.let_ABN(rows.get_Item(vb::Variant(key))->get_ABN()); });
    attempt([&] { kind.let_Services(rows.get_Item(vb::Variant(key))->get_Services()); });
    attempt([&] { kind.let_TradesID(rows.get_Item(vb::Variant(key))->get_TradespersonID()); });
}
void TradesTraits::updateRole(_clsLyrTrades& kind, _clsLyrCard& card) {
    com::ComPtr<_clsTradesPerson> row = com::make<TradesPersonRecord>()->self();
    row->let_ContactID(card.get_ContactID());
    row->let_TradespersonID(kind.get_TradesID());
    row->let_PaymentTerms(kind.get_PaymentTerms());
    row->let_PaymentOption(kind.get_PaymentOption());
    row->let_Services(kind.get_Services());
    row->let_ABN(kind.get_ABN());
    row->Update();
}
void TradesTraits::refreshRole(TradesKind& kind, _clsLyrCard& card) {
    auto rows = rolesOfContact<TradesPersonCollection>(card);
    auto row = rows->get_Item(vb::Variant(card.get_ContactID().text()));
    kind.let_CardContactID(card.get_ContactID());
    kind.let_TradesID(row->get_TradespersonID());
    kind.let_PaymentTerms(row->get_PaymentTerms());
    kind.let_PaymentOption(row->get_PaymentOption());
    kind.let_Services(row->get_Services());
    kind.let_ABN(row->get_ABN());
}

// ---- kind collections ------------------------------------------------------------------------

template <class Traits>
std::string KindCollection<Traits>::get_RefreshFilter() {
    return vb::trapped(" (clsLyrCardColl.RefreshFilter)", [&] { return filter_; });
}
template <class Traits>
void KindCollection<Traits>::let_RefreshFilter(const std::string& vsRefreshFilter) {
    vb::trapped(" (clsLyrCardColl.RefreshFilter)", [&] { filter_ = vsRefreshFilter; });
}
template <class Traits>
std::string KindCollection<Traits>::get_SortOrder() {
    return vb::trapped(" (clsLyrCardColl.SortOrder)", [&] { return sort_; });
}
template <class Traits>
void KindCollection<Traits>::let_SortOrder(const std::string& vsSortOrder) {
    vb::trapped(" (clsLyrCardColl.SortOrder)", [&] { sort_ = vsSortOrder; });
}
template <class Traits>
int32_t KindCollection<Traits>::get_Count() {
    return vb::trapped(" (clsLyrCardColl.Count)", [&] { return held_.Count(); });
}
template <class Traits>
com::ComPtr<typename Traits::KindIface> KindCollection<Traits>::get_Item(const vb::Variant& vlIndex) {
    return vb::trapped(Traits::kLabels.item, [&] {
        return com::ComPtr<com::IDispatch>(held_.Item(vlIndex).object()).template as<KindIface>();
    });
}
template <class Traits>
com::ComPtr<com::IEnumVariant> KindCollection<Traits>::get_NewEnum() {
    return com::make<com::SnapshotEnum>(held_.Items());
}

template <class Traits>
bool KindCollection<Traits>::Add(com::ComPtr<KindIface> roKind, com::ComPtr<_clsLyrCardColl>& roLyrCardColl) {
    return vb::trapped(Traits::kLabels.add, [&] {
        const auto keepAlive = this->self();
        const com::ComPtr<_clsLyrCardColl> deck = roLyrCardColl;
        // The role rows and the library's own deck share one connection; the other kind has
        // no role rows, and its deck opens its own.
        std::shared_ptr<TableConnection> connection;
        if constexpr (kHasRoleRows<Traits>) connection = openWorkspaceConnection();
        const auto rows = roleRows<Traits>(connection);
        if (!roKind) vb::raise(vb::err::ObjectNotSet);
        com::ComPtr<_clsLyrCard> card = requireCard(roKind->get_ClientCard());
        card->let_ClientType(Traits::kKindText);
        if (!deck) vb::raise(vb::err::ObjectNotSet);
        if (auto* own = dynamic_cast<CardDeckImpl*>(deck.get())) own->add(card, connection);
        else deck->Add(card);
        if (card->get_ContactID().isEmpty()) return false;
        roKind->let_ClientID(card->get_ContactID());
        Traits::addRole(rows.get(), *roKind);
        held_.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(roKind.get())), roKind->get_ClientID().text());
        return true;
    });
}

template <class Traits>
void KindCollection<Traits>::Refresh() {
    vb::trapped(Traits::kLabels.refresh, [&] {
        const auto keepAlive = this->self();
        held_ = vb::Collection{};
        com::ComPtr<CardDeckImpl> deck = com::make<CardDeckImpl>();
        const auto rows = roleRows<Traits>(nullptr);
        deck->let_Tag(Traits::kDeckTag);
        deck->let_RefreshFilter(Traits::kCondition);
        deck->Refresh();
        if (rows) rows->Refresh();

        // Once the first card has reached its role step, a failing step of a role kind is
        // skipped and the next one runs, to the end of the load.
        bool ignoring = false;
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
            attempt([&] { id = com::get(entry.object(), "ContactID").toLong(); });
            attempt([&] {
                if (!kind) vb::raise(vb::err::ObjectNotSet);
                kind->let_ClientID(id);
            });
            if (Traits::kIgnoresErrorsFromRoleStep) ignoring = true;
            const std::string key = vb::Variant(id).text();
            if (rows && kind) Traits::copyRole(*rows, *kind, key, attempt);
            attempt([&] {
                if (!kind) vb::raise(vb::err::ObjectNotSet);
                held_.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(static_cast<KindIface*>(kind.get()))), key);
            });
        }
    });
}

template <class Traits>
bool KindCollection<Traits>::Remove(const std::string& vsFilter, com::ComPtr<_clsLyrCardColl>& roLyrCardColl) {
    return vb::trapped(Traits::kLabels.remove, [&] {
        const auto keepAlive = this->self();
        const com::ComPtr<_clsLyrCardColl> deck = roLyrCardColl;
        if constexpr (kHasRoleRows<Traits>) {
            const std::string condition = "ContactID = " + frame::bareNumber(vb::Variant(vsFilter));
            com::make<typename Traits::RoleRows>()->Remove(condition);
        }
        held_.Remove(vb::Variant(vsFilter));
        if (!deck) vb::raise(vb::err::ObjectNotSet);
        deck->Remove(vsFilter);
        return true;
    });
}

template class KindCollection<OtherTraits>;
template class KindCollection<OwnerTraits>;
template class KindCollection<TenantTraits>;
template class KindCollection<TradesTraits>;

}  // namespace tessadeck::workspace
