/*
 * Builds each kind's interface from shared fragments. The ClientCard pair always comes first, then
 * the pass-through card properties mixed with the kind's own values in a per-kind order, and last
 * Update and Refresh. Each kind collection is TESSADECK_KIND_COLLECTION with its own record
 * interface and Add parameter name. Add and Remove also take the deck, so a caller must hold a
 * _clsLyrCardColl before staging or removing cards. TESSADECK_PUBLIC_CLASSES then turns every pair
 * of member lists into two interfaces and two predeclared app-object classes.
 */
#pragma once
// The public card kinds: other contacts, owners, tenants and tradespeople. A kind object wraps
// one workspace card (ClientCard), passes most of its properties through and keeps the card's
// contact number (ClientID) and, for the three role kinds, the values of one role row; a kind
// collection stages cards of its kind through the shared deck, loads every card of its kind
// and removes cards. Callers include this without linking the library.

#include "tessadeck/workspace_cards.hpp"

// The card properties every kind passes through, up to PrefAddress.
#define TESSADECK_KIND_COMMON_HEAD(X) \
    TESSADECK_CARD_NAMES(X)           \
    TESSADECK_CARD_VIEWS_TO_PREFADDRESS(X)

// Owner, Tenant and Trades include these three properties, but Other does not. Owner and Tenant
// place them after ClientID and their role values, while Trades places them before ClientID. The
// slot of AccountName therefore differs between kinds, and no code may assume a shared offset.
#define TESSADECK_KIND_ACCOUNT(X)                  \
    TESSADECK_VALUE_PROPERTY(X, AccountName)       \
    TESSADECK_VALUE_PROPERTY(X, AccountNumber)     \
    TESSADECK_VALUE_PROPERTY(X, AccountBSB)

// The card a kind wraps, set as CardParam: Other takes it by value, the role kinds by reference.
#define TESSADECK_KIND_CARD(X, CardParam)             \
    X(SET, ClientCard, void, NONE, (CardParam, vData)) \
    X(GET, ClientCard, com::ComPtr<_clsLyrCard>, NONE)

// The card's own Update and Refresh take no arguments and return nothing. A kind's pair instead
// takes the deck by reference and returns a Boolean, and both members sit last in every kind's
// interface.
#define TESSADECK_KIND_METHODS(X)                                                        \
    X(METHOD, Update, bool, NONE, (com::ComPtr<_clsLyrCardColl>&, roLyrCardColl))        \
    X(METHOD, Refresh, bool, NONE, (com::ComPtr<_clsLyrCardColl>&, roLyrCardColl))

// A kind collection; `FILTERS` is TESSADECK_KIND_FILTERS or nothing.
#define TESSADECK_KIND_FILTERS(X)                                              \
    X(GET, RefreshFilter, std::string, NONE)                                   \
    X(LET, RefreshFilter, void, NONE, (const std::string&, vsRefreshFilter))   \
    X(GET, SortOrder, std::string, NONE)                                       \
    X(LET, SortOrder, void, NONE, (const std::string&, vsSortOrder))
// Expands to nothing, so a collection built with it starts at Count. The Tenant collection has six
// members (Count, Item, NewEnum, Add, Refresh, Remove) where the filtered kinds have ten, and it
// offers no RefreshFilter or SortOrder.
#define TESSADECK_KIND_NO_FILTERS(X)
// Item takes a Variant index and is declared with NONE rather than DEFAULT, so it is not the
// collection's default member. Add takes the kind pointer by value and the deck by reference, and
// Remove takes a filter text and the deck. Refresh takes neither.
#define TESSADECK_KIND_COLLECTION(X, FILTERS, KindIface, roKind)                                        \
    FILTERS(X)                                                                                          \
    X(GET, Count, int32_t, NONE)                                                                        \
    X(GET, Item, com::ComPtr<KindIface>, NONE, (const vb::Variant&, vlIndex))                           \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)                                            \
    X(METHOD, Add, bool, NONE, (com::ComPtr<KindIface>, roKind), (com::ComPtr<_clsLyrCardColl>&, roLyrCardColl)) \
    X(METHOD, Refresh, void, NONE)                                                                      \
    X(METHOD, Remove, bool, NONE, (const std::string&, vsFilter), (com::ComPtr<_clsLyrCardColl>&, roLyrCardColl))

// ---- Other -------------------------------------------------------------------------------
#define CLSLYROTHER_MEMBERS(X)                       \
    TESSADECK_KIND_CARD(X, com::ComPtr<_clsLyrCard>) \
    TESSADECK_KIND_COMMON_HEAD(X)                    \
    TESSADECK_VALUE_PROPERTY(X, Occupation)          \
    TESSADECK_VALUE_PROPERTY(X, Identification)      \
    TESSADECK_VALUE_PROPERTY(X, ClientID)            \
    TESSADECK_KIND_METHODS(X)
// Other's collection keeps the filters, so its ten members run RefreshFilter get and let,
// SortOrder get and let, then Count onward. Add's kind parameter is named roLyrOtherCard.
#define CLSLYROTHERCOLL_MEMBERS(X) TESSADECK_KIND_COLLECTION(X, TESSADECK_KIND_FILTERS, _clsLyrOther, roLyrOtherCard)
// The Other interface has 36 members: the ClientCard pair, 26 pass-through card members, and
// Occupation, Identification and ClientID as let/get pairs, then Update and Refresh. It has no
// account properties and no role identifier of its own.
TESSADECK_PUBLIC_CLASSES(LyrOther, LYROTHER,
                         "{C7F448A7-10F8-4073-A60E-F1667FE8D05B}", "{A82BCE13-8AD7-43A0-91AE-1E0F240FCB7C}",
                         "{51508DAC-0416-459E-8F66-9C26F62B0419}", "{7C5C36FE-F4F3-4A15-AC16-02D6440FC525}")

// ---- Owner -------------------------------------------------------------------------------
#define CLSLYROWNER_MEMBERS(X)                        \
    TESSADECK_KIND_CARD(X, com::ComPtr<_clsLyrCard>&) \
    TESSADECK_VALUE_PROPERTY(X, OwnerID)              \
    TESSADECK_KIND_COMMON_HEAD(X)                     \
    TESSADECK_VALUE_PROPERTY(X, Occupation)           \
    TESSADECK_VALUE_PROPERTY(X, Identification)       \
    TESSADECK_VALUE_PROPERTY(X, ClientID)             \
    TESSADECK_VALUE_PROPERTY(X, PaymentOption)        \
    TESSADECK_KIND_ACCOUNT(X)                         \
    TESSADECK_KIND_METHODS(X)
#define CLSLYROWNERCOLL_MEMBERS(X) TESSADECK_KIND_COLLECTION(X, TESSADECK_KIND_FILTERS, _clsLyrOwner, roLyrOwnerCard)
TESSADECK_PUBLIC_CLASSES(LyrOwner, LYROWNER,
                         "{198E9F3F-9C44-42CC-A475-336AD17BD1B4}", "{4AAD5D07-C8CA-475A-8E4C-337805BC575B}",
                         "{094035AE-1F3D-4724-AFF2-4773557EFAD7}", "{D95D8F40-3280-4D39-80AC-A718E5A04C81}")

// ---- Tenant ------------------------------------------------------------------------------
#define CLSLYRTENANT_MEMBERS(X)                       \
    TESSADECK_KIND_CARD(X, com::ComPtr<_clsLyrCard>&) \
    TESSADECK_KIND_COMMON_HEAD(X)                     \
    TESSADECK_VALUE_PROPERTY(X, Occupation)           \
    TESSADECK_VALUE_PROPERTY(X, Identification)       \
    TESSADECK_VALUE_PROPERTY(X, ClientID)             \
    TESSADECK_VALUE_PROPERTY(X, TenantID)             \
    TESSADECK_VALUE_PROPERTY(X, PropertyID)           \
    TESSADECK_VALUE_PROPERTY(X, AgreementID)          \
    TESSADECK_KIND_ACCOUNT(X)                         \
    TESSADECK_KIND_METHODS(X)
#define CLSLYRTENANTCOLL_MEMBERS(X) \
    TESSADECK_KIND_COLLECTION(X, TESSADECK_KIND_NO_FILTERS, _clsLyrTenant, roLyrTenantCard)
TESSADECK_PUBLIC_CLASSES(LyrTenant, LYRTENANT,
                         "{F5E7F54F-30C4-4F7F-8DAF-08888B2A3C5C}", "{9AED2893-7041-4560-9F2B-3E1BA82F046F}",
                         "{EFF0D237-62BA-47A2-8156-A0C52B925EE9}", "{C754912F-F362-4094-87E6-AF4A434BFF0D}")

// ---- Tradesperson (no Occupation: reached through ClientCard) ------------------------------
#define CLSLYRTRADES_MEMBERS(X)                       \
    TESSADECK_KIND_CARD(X, com::ComPtr<_clsLyrCard>&) \
    TESSADECK_VALUE_PROPERTY(X, TradesID)             \
    TESSADECK_KIND_COMMON_HEAD(X)                     \
    TESSADECK_VALUE_PROPERTY(X, Identification)       \
    TESSADECK_KIND_ACCOUNT(X)                         \
    TESSADECK_VALUE_PROPERTY(X, ClientID)             \
    TESSADECK_VALUE_PROPERTY(X, PaymentOption)        \
    TESSADECK_VALUE_PROPERTY(X, PaymentTerms)         \
    TESSADECK_VALUE_PROPERTY(X, ABN)                  \
    TESSADECK_VALUE_PROPERTY(X, Services)             \
    TESSADECK_KIND_METHODS(X)
#define CLSLYRTRADESCOLL_MEMBERS(X) \
    TESSADECK_KIND_COLLECTION(X, TESSADECK_KIND_FILTERS, _clsLyrTrades, roLyrTradesCard)
TESSADECK_PUBLIC_CLASSES(LyrTrades, LYRTRADES,
                         "{9705C8B5-364F-41CD-8A1A-81389D71A39C}", "{F16DA29E-FA47-44FA-BAE5-A19376BA470D}",
                         "{329F768B-70FC-4BB1-8171-D1F5E0436899}", "{B49B762D-996A-4B14-A491-007E6844A557}")
