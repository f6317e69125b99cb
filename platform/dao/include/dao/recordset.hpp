#pragma once
// The recordset the data-access layer hands out: a component object, since the record library
// passes it across its own interface (a by-reference result of ExecDSNSQL). Rows are materialised
// on open, so no read lock outlives that call and the recordset outlives its database or connection.

#include <string>

#include "com/declare.hpp"

namespace dao {

// One column of the current row. `Value` is the default member.
#define DAO_FIELD_MEMBERS(X)                        \
    X(GET, Name, std::string, NONE)                 \
    X(GET, Value, vb::Variant, DEFAULT)             \
    X(GET, Type, int16_t, NONE)                     \
    X(GET, Size, int32_t, NONE)
COM_INTERFACE(Field, "{5C4B3F40-7B61-4E0E-9A51-6C2E1D7A0F01}", DAO_FIELD_MEMBERS)

// The columns of a recordset; `Item` takes a 0-based position or a name (letter case
// ignored); a missing name raises 3265 "Item not found in this collection.".
#define DAO_FIELDS_MEMBERS(X)                                         \
    X(GET, Count, int16_t, NONE)                                      \
    X(GET, Item, com::ComPtr<Field>, DEFAULT, (const vb::Variant&, Index))
COM_INTERFACE(Fields, "{5C4B3F40-7B61-4E0E-9A51-6C2E1D7A0F02}", DAO_FIELDS_MEMBERS)

// Jet's recordset conventions: a new recordset is on its first row (EOF and BOF both True when
// there are none); RecordCount is the rows visited so far, all after MoveLast (a forward-only ODBC
// recordset may say -1 until then). Moving past either end, or reading a field with no current
// row, raises 3021 "No current record."; `Collect` reads a column by position or name, no Field.
#define DAO_RECORDSET_MEMBERS(X)                                          \
    X(GET, BOF, bool, NONE)                                               \
    X(GET, Eof, bool, NONE)                                               \
    X(GET, RecordCount, int32_t, NONE)                                    \
    X(GET, Fields, com::ComPtr<Fields>, NONE)                              \
    X(GET, Collect, vb::Variant, DEFAULT, (const vb::Variant&, Item))     \
    X(METHOD, MoveFirst, void, NONE)                                      \
    X(METHOD, MoveLast, void, NONE)                                       \
    X(METHOD, MoveNext, void, NONE)                                       \
    X(METHOD, MovePrevious, void, NONE)                                   \
    X(METHOD, Close, void, NONE)
COM_INTERFACE(Recordset, "{5C4B3F40-7B61-4E0E-9A51-6C2E1D7A0F03}", DAO_RECORDSET_MEMBERS)

}  // namespace dao
