#pragma once
// The card kinds: clsLyrOther, clsLyrOwner, clsLyrTenant, clsLyrTrades and their collections. A kind
// object wraps one card (a new blank one from the start), passes the card's properties through
// unchanged (an unset ClientCard fails with 91) and stores ClientID and its role values unchecked.
// A kind collection holds kind objects under ClientID as decimal text.
//
//   collection Add      kind text into the card, the card through the shared deck, ClientID
//                       from the new ContactID, the role row (role kinds), then held.
//   collection Refresh  one kind object per card of its category, loaded by a private deck,
//                       with the values of the card's role row (errors of a role kind ignored
//                       from the first card's role step on).
//   collection Remove   the role rows, the entry, then the card's rows through the deck.
//   kind Update         saves the card and its role row, then reloads the deck's card of the
//                       same contact; False always. Refresh likewise reloads; False always.
// The role steps walk the kind's role table (RoleColumns). Every member that reaches the
// workspace shares one workspace connection across its work, the deck's included. Members
// that yield hold a reference to their own object.

#include <cstdint>
#include <span>
#include <string>

#include "card.hpp"
#include "card_kinds.hpp"
#include "com/object.hpp"
#include "held_collection.hpp"
#include "made_when_asked.hpp"
#include "roles.hpp"
#include "tessadeck/workspace_kinds.hpp"

namespace tessadeck::workspace {

// The card every kind forwards to; 91 when ClientCard was set to an empty reference.
com::ComPtr<_clsLyrCard> requireCard(const com::ComPtr<_clsLyrCard>& card);

// A member of a kind's interface passed through to the card: an X for the member lists of
// tessadeck/workspace_kinds.hpp.
#define TESSADECK_KIND_FORWARD_MEMBER(kind, name, result, flags, ...) \
    TESSADECK_KIND_FORWARD_##kind(name, result, __VA_ARGS__)
#define TESSADECK_KIND_FORWARD_LET(name, result, param) \
    void let_##name(COM_PP_PARAM_DECL param) override { requireCard(card_.get())->let_##name(vData); }
#define TESSADECK_KIND_FORWARD_SET(name, result, param) \
    void set_##name(COM_PP_PARAM_DECL param) override { requireCard(card_.get())->set_##name(vData); }
#define TESSADECK_KIND_FORWARD_GET(name, result, ...) \
    result get_##name() override { return requireCard(card_.get())->get_##name(); }
#define TESSADECK_KIND_FORWARD(name) TESSADECK_VALUE_PROPERTY(TESSADECK_KIND_FORWARD_MEMBER, name)

#define TESSADECK_KIND_OWN(name)                                               \
    void let_##name(const vb::Variant& vData) override { name##_ = vData; }    \
    vb::Variant get_##name() override { return name##_; }                      \
    vb::Variant name##_;

// The card's properties every kind passes through.
#define TESSADECK_KIND_COMMON_FORWARDS                        \
    TESSADECK_KIND_COMMON_HEAD(TESSADECK_KIND_FORWARD_MEMBER) \
    TESSADECK_KIND_FORWARD(Identification)

// What every kind object holds: the card (blank from the start) and ClientID.
#define TESSADECK_KIND_BODY(Impl, Iface, CardParam)                                        \
public:                                                                                    \
    void set_ClientCard(CardParam vData) override { card_.put(vData); }                    \
    com::ComPtr<_clsLyrCard> get_ClientCard() override { return card_.get(); }             \
    TESSADECK_KIND_COMMON_FORWARDS                                                         \
    TESSADECK_KIND_OWN(ClientID)                                                           \
    bool Update(com::ComPtr<_clsLyrCardColl>& roLyrCardColl) override;                     \
    bool Refresh(com::ComPtr<_clsLyrCardColl>& roLyrCardColl) override;                    \
    /* Passes through to the card's ContactID; not part of the interface. */               \
    void let_CardContactID(const vb::Variant& v) { requireCard(card_.get())->let_ContactID(v); } \
                                                                                           \
private:                                                                                   \
    MadeWhenAsked<_clsLyrCard, CardImpl> card_;                                            \
                                                                                           \
public:

class OtherKind final : public com::Object<OtherKind, _clsLyrOther> {
    TESSADECK_KIND_BODY(OtherKind, _clsLyrOther, com::ComPtr<_clsLyrCard>)
    TESSADECK_KIND_FORWARD(Occupation)
};

class OwnerKind final : public com::Object<OwnerKind, _clsLyrOwner> {
    TESSADECK_KIND_BODY(OwnerKind, _clsLyrOwner, com::ComPtr<_clsLyrCard>&)
    TESSADECK_KIND_FORWARD(Occupation)
    TESSADECK_KIND_ACCOUNT(TESSADECK_KIND_FORWARD_MEMBER)
    TESSADECK_KIND_OWN(OwnerID)
    TESSADECK_KIND_OWN(PaymentOption)
};

class TenantKind final : public com::Object<TenantKind, _clsLyrTenant> {
    TESSADECK_KIND_BODY(TenantKind, _clsLyrTenant, com::ComPtr<_clsLyrCard>&)
    TESSADECK_KIND_FORWARD(Occupation)
    TESSADECK_KIND_ACCOUNT(TESSADECK_KIND_FORWARD_MEMBER)
    TESSADECK_KIND_OWN(TenantID)
    TESSADECK_KIND_OWN(PropertyID)
    TESSADECK_KIND_OWN(AgreementID)
};

class TradesKind final : public com::Object<TradesKind, _clsLyrTrades> {
    TESSADECK_KIND_BODY(TradesKind, _clsLyrTrades, com::ComPtr<_clsLyrCard>&)
    TESSADECK_KIND_ACCOUNT(TESSADECK_KIND_FORWARD_MEMBER)
    TESSADECK_KIND_OWN(TradesID)
    TESSADECK_KIND_OWN(PaymentOption)
    TESSADECK_KIND_OWN(PaymentTerms)
    TESSADECK_KIND_OWN(ABN)
    TESSADECK_KIND_OWN(Services)
};

// One kind collection; Traits gives the kind's constants, labels and role steps.
template <class Traits>
class KindCollection final
    : public HeldCollection<KindCollection<Traits>, typename Traits::CollIface, typename Traits::KindIface> {
public:
    using KindIface = typename Traits::KindIface;
    static HeldLabels heldLabels() {
        return {" (clsLyrCardColl.RefreshFilter)", " (clsLyrCardColl.SortOrder)", " (clsLyrCardColl.Count)",
                Traits::kLabels.item};
    }

    bool Add(com::ComPtr<KindIface> roKind, com::ComPtr<_clsLyrCardColl>& roLyrCardColl) override;
    void Refresh() override;
    bool Remove(const std::string& vsFilter, com::ComPtr<_clsLyrCardColl>& roLyrCardColl) override;
};

// One value a role kind keeps of its role row: the kind's property and the row's column.
template <class KindIface, class RowIface>
struct RoleValue {
    vb::Variant (KindIface::*kindGet)();
    void (KindIface::*kindLet)(const vb::Variant&);
    vb::Variant (RowIface::*rowGet)();
    void (RowIface::*rowLet)(const vb::Variant&);
};
#define TESSADECK_ROLE_VALUE(KindIface, RowIface, kindProperty, rowColumn)                          \
    ::tessadeck::workspace::RoleValue<KindIface, RowIface> {                                        \
        &KindIface::get_##kindProperty, &KindIface::let_##kindProperty, &RowIface::get_##rowColumn, \
            &RowIface::let_##rowColumn                                                              \
    }

// A role kind's column table: its values, and the order in which each role step takes them
// (positions in `values`). Every step writes the row's ContactID first where it writes a row.
template <class KindIface, class RowIface>
struct RoleColumns {
    std::span<const RoleValue<KindIface, RowIface>> values;
    uint8_t key;                        // the row's key, which the kind takes back after Add
    std::span<const uint8_t> added;     // written into the new row by the collection's Add
    std::span<const uint8_t> copied;    // taken from the row by the collection's Refresh
    std::span<const uint8_t> updated;   // written by the kind's Update
    std::span<const uint8_t> reloaded;  // taken from the row by the kind's Refresh
    bool reloadSetsCardContactID;       // the kind's Refresh writes the card's number back first
};

struct KindLabels {
    const char *item, *add, *refresh, *remove, *kindRefresh;
};

// What sets the kinds apart: their constants (card_kinds.hpp), labels and role table. RoleRows
// is the role table's collection and RowRecord its record (NoRoleRows and NoRoleRow for the
// other kind, which has none).
#define TESSADECK_KIND_TRAITS(Name, Kind, CollIface_, KindIface_, Rows, Row, RowIface_, kind)  \
    struct Name {                                                                               \
        using CollIface = CollIface_;                                                           \
        using KindIface = KindIface_;                                                           \
        using KindImpl = Kind;                                                                  \
        using RoleRows = Rows;                                                                  \
        using RowRecord = Row;                                                                  \
        using RowIface = RowIface_;                                                             \
        static constexpr const CardKind& kKind = kind;                                          \
        static const KindLabels kLabels;                                                        \
        static const RoleColumns<KindIface_, RowIface_> kRole;                                  \
    };

// The other kind has no role table: a collection and a row that are never made stand in.
struct NoRoleRows : com::IUnknown {
    void Refresh() {}
};
struct NoRoleRow {};

TESSADECK_KIND_TRAITS(OtherTraits, OtherKind, _clsLyrOtherColl, _clsLyrOther, NoRoleRows, NoRoleRow, NoRoleRow,
                      kOtherKind)
TESSADECK_KIND_TRAITS(OwnerTraits, OwnerKind, _clsLyrOwnerColl, _clsLyrOwner, OwnersCollection, OwnersRecord,
                      _clsOwners, kOwnerKind)
TESSADECK_KIND_TRAITS(TenantTraits, TenantKind, _clsLyrTenantColl, _clsLyrTenant, TenantsCollection, TenantsRecord,
                      _clsTenants, kTenantKind)
TESSADECK_KIND_TRAITS(TradesTraits, TradesKind, _clsLyrTradesColl, _clsLyrTrades, TradesPersonCollection,
                      TradesPersonRecord, _clsTradesPerson, kTradesKind)
using OtherKindCollection = KindCollection<OtherTraits>;
using OwnerKindCollection = KindCollection<OwnerTraits>;
using TenantKindCollection = KindCollection<TenantTraits>;
using TradesKindCollection = KindCollection<TradesTraits>;

}  // namespace tessadeck::workspace
