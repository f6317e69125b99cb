#pragma once
// The public workspace card and card deck: one contact of the workspace with its options row,
// its address and phone views and four tag texts; and the collection of such cards, which
// writes, loads and deletes a card across the tables Contacts, ContactOpts, Addresses and
// Phones. Callers include this without linking the library.

#include "tessadeck/table_members.hpp"
#include "tessadeck/workspace_views.hpp"

// A Variant property: its let, then its get.
#define TESSADECK_VALUE_PROPERTY(X, name)                  \
    X(LET, name, void, NONE, (const vb::Variant&, vData))  \
    X(GET, name, vb::Variant, NONE)
// A Boolean property: its let, then its get.
#define TESSADECK_BOOL_PROPERTY(X, name)           \
    X(LET, name, void, NONE, (bool, vData))        \
    X(GET, name, bool, NONE)
// An object property: its get, then its set (the reference taken as it comes).
#define TESSADECK_OBJECT_PROPERTY(X, name, Iface)  \
    X(GET, name, com::ComPtr<Iface>, NONE)         \
    X(SET, name, void, NONE, (com::ComPtr<Iface>&, vData))

// The card's properties from ClientNotes to LastName, and from AddressColl to PrefAddress (the
// card kinds pass both runs through, without the ContactID between them).
#define TESSADECK_CARD_NAMES(X)                    \
    TESSADECK_VALUE_PROPERTY(X, ClientNotes)       \
    TESSADECK_VALUE_PROPERTY(X, FirstName)         \
    TESSADECK_VALUE_PROPERTY(X, MiddleName)        \
    TESSADECK_VALUE_PROPERTY(X, LastName)
#define TESSADECK_CARD_VIEWS_TO_PREFADDRESS(X)                  \
    TESSADECK_OBJECT_PROPERTY(X, AddressColl, _clsCAddressColl) \
    TESSADECK_OBJECT_PROPERTY(X, PhonesColl, _clsCPhoneColl)    \
    TESSADECK_BOOL_PROPERTY(X, IsActive)                        \
    TESSADECK_BOOL_PROPERTY(X, IsIndividual)                    \
    TESSADECK_VALUE_PROPERTY(X, PrefPhone)                      \
    TESSADECK_VALUE_PROPERTY(X, DispPhone)                      \
    TESSADECK_VALUE_PROPERTY(X, Salutation)                     \
    TESSADECK_VALUE_PROPERTY(X, MailAddress)                    \
    TESSADECK_VALUE_PROPERTY(X, PrefAddress)

#define CLSLYRCARD_MEMBERS(X)                                   \
    TESSADECK_VALUE_PROPERTY(X, ClientType)                     \
    TESSADECK_CARD_NAMES(X)                                     \
    TESSADECK_VALUE_PROPERTY(X, ContactID)                      \
    TESSADECK_CARD_VIEWS_TO_PREFADDRESS(X)                      \
    TESSADECK_VALUE_PROPERTY(X, Occupation)                     \
    TESSADECK_VALUE_PROPERTY(X, Identification)                 \
    TESSADECK_VALUE_PROPERTY(X, AccountName)                    \
    TESSADECK_VALUE_PROPERTY(X, AccountNumber)                  \
    TESSADECK_VALUE_PROPERTY(X, AccountBSB)                     \
    X(METHOD, Update, void, NONE)                               \
    X(METHOD, Refresh, void, NONE)
#define CLSLYRCARDCOLL_MEMBERS(X)                                              \
    X(GET, Tag, std::string, NONE)                                             \
    X(LET, Tag, void, NONE, (const std::string&, vsTag))                       \
    X(GET, RefreshFilter, std::string, NONE)                                   \
    X(LET, RefreshFilter, void, NONE, (const std::string&, vsRefreshFilter))   \
    X(GET, SortOrder, std::string, NONE)                                       \
    X(LET, SortOrder, void, NONE, (const std::string&, vsSortOrder))           \
    X(GET, Count, int32_t, NONE)                                               \
    X(GET, Item, com::ComPtr<_clsLyrCard>, NONE, (const vb::Variant&, vlIndex)) \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)                   \
    X(METHOD, Add, bool, NONE, (com::ComPtr<_clsLyrCard>&, roCard))            \
    X(METHOD, Refresh, void, NONE)                                             \
    X(METHOD, Remove, bool, NONE, (const std::string&, vsFilter))
TESSADECK_PUBLIC_CLASSES(LyrCard, LYRCARD,
                         "{430A75C9-90B4-4A44-B07E-4999FF1D99FF}", "{F6B219D2-5365-4745-B689-8D76064A6B87}",
                         "{BDF2C27C-B889-4598-B31F-F681FABCB91C}", "{9523437C-DD2B-494B-890A-2C8B52C49BEC}")
