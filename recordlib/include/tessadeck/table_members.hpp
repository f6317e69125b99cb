#pragma once
// The member lists every table class of the library shares, as X-macro fragments for COM_INTERFACE
// (com/declare.hpp). A table supplies a column list macro (name = property = column, then its
// setter kind; workspace tables add the check source and optionally the label, see
// TESSADECK_CHECKED_COLUMN) and declares its two interfaces:
//
//   #define MYTABLE_COLUMNS(C, X) C(X, FirstColumn, Numeric) C(X, SecondColumn, Text) ...
//   #define CLSMYTABLE_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, MYTABLE_COLUMNS)
//   #define CLSMYTABLECOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS(X, _clsMyTable, roMyTable, int32_t)
//   TESSADECK_INTERFACES(MyTable, MYTABLE, "{...}", "{...}")
//
// The same column list drives the implementation (recordlib/core/table_decl.hpp), so the vtable,
// the dispatch table, the type listing and the SQL cannot drift apart.

#include <cstdint>
#include <string>

#include "com/declare.hpp"

// The interfaces _cls<Name> of a record class and _cls<Name>Coll of its collection class, from
// the member lists CLS<NAME>_MEMBERS and CLS<NAME>COLL_MEMBERS.
#define TESSADECK_INTERFACES(Name, NAME, iid, collIid)        \
    COM_INTERFACE(_cls##Name, iid, CLS##NAME##_MEMBERS)      \
    COM_INTERFACE(_cls##Name##Coll, collIid, CLS##NAME##COLL_MEMBERS)

// The interfaces of a workspace table, whose record members come from <NAME>_COLUMNS and whose
// collection has the workspace collections' members.
#define TESSADECK_TABLE_INTERFACES(Name, NAME, iid, collIid)                   \
    COM_INTERFACE(_cls##Name, iid, TESSADECK_RECORD_MEMBERS, NAME##_COLUMNS) \
    COM_INTERFACE(_cls##Name##Coll, collIid, TESSADECK_WORKSPACE_COLLECTION_MEMBERS, Name)

// The same for public classes, with the class identities cls<Name> and cls<Name>Coll.
#define TESSADECK_PUBLIC_CLASSES(Name, NAME, iid, clsid, collIid, collClsid)                \
    TESSADECK_INTERFACES(Name, NAME, iid, collIid)                                         \
    COM_COCLASS(cls##Name, clsid, com::kClassAppObjectPredeclared, _cls##Name)             \
    COM_COCLASS(cls##Name##Coll, collClsid, com::kClassAppObjectPredeclared, _cls##Name##Coll)

// One column's two vtable entries: its let, then its get.
#define TESSADECK_COLUMN_ACCESSORS(X, name, ...)         \
    X(LET, name, void, NONE, (const vb::Variant&, vData)) \
    X(GET, name, vb::Variant, NONE)

// The public loading flag of a record: get, then let.
#define TESSADECK_RECORD_LOADING_MEMBERS(X) \
    X(GET, mbLoading, bool, NONE)           \
    X(LET, mbLoading, void, NONE, (bool, vData))

// A record: the loading flag, the accessors of every column in column order, then Update.
// Tables with further members compose the three fragments themselves.
#define TESSADECK_RECORD_MEMBERS(X, COLUMNS)   \
    TESSADECK_RECORD_LOADING_MEMBERS(X)        \
    COLUMNS(TESSADECK_COLUMN_ACCESSORS, X)     \
    X(METHOD, Update, bool, NONE)

// A collection of records of interface `RecordIface`; `roName` names Add's parameter, `ItemIndex` is
// the type of Item's index (int32_t: a position only; const vb::Variant&: a position or a key).
#define TESSADECK_COLLECTION_MEMBERS(X, RecordIface, roName, ItemIndex) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, RecordIface, roName, ItemIndex, DEFAULT)

// The same with `ItemFlags` on Item: NONE where Item is not the default member (the
// workspace tables and the tag-resolved views, whose Item takes a position or a key).
#define TESSADECK_COLLECTION_MEMBERS_ITEM(X, RecordIface, roName, ItemIndex, ItemFlags) \
    X(GET, RefreshFilter, std::string, NONE)                                     \
    X(LET, RefreshFilter, void, NONE, (const std::string&, vsRefreshFilter))     \
    X(GET, SortOrder, std::string, NONE)                                         \
    X(LET, SortOrder, void, NONE, (const std::string&, vsSortOrder))             \
    X(GET, Count, int32_t, NONE)                                                 \
    X(GET, Item, com::ComPtr<RecordIface>, ItemFlags, (ItemIndex, vlIndex))      \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)                     \
    X(METHOD, Add, bool, NONE, (com::ComPtr<RecordIface>&, roName))              \
    X(METHOD, Refresh, void, NONE)                                               \
    X(METHOD, Remove, bool, NONE, (const std::string&, vsFilter))

// A workspace table's collection of `_cls<Name>` records, Add's parameter being ro<Name>.
#define TESSADECK_WORKSPACE_COLLECTION_MEMBERS(X, Name) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _cls##Name, ro##Name, const vb::Variant&, NONE)
