#pragma once
// The declaration of one table class pair, as data: the columns with their setter kinds and
// labels, the table name, the keys and the collection's labels. The record and collection
// frames (record_frame.hpp, collection_frame.hpp) are driven by it; a table class adds no
// behaviour of its own unless it departs from the frame.
//
// Built from the table's column list macro (tessadeck/table_members.hpp):
//
//   constexpr frame::Column kCardsColumns[] = {CARDS_COLUMNS(TESSADECK_COLUMN, clsCards)};
//   struct CardsCol { enum : int { CARDS_COLUMNS(TESSADECK_COLUMN_INDEX, _) }; };

#include <span>
#include <string_view>

#include "table_connection.hpp"

namespace tessadeck::frame {

// What a property's let checks, and how Null is taken.
enum class SetterKind : uint8_t {
    Text,     // Null -> ""; no check
    Numeric,  // Null -> ""; else the numeric test (13 "Type Mismatch")
    Integer,  // as Numeric, then the range test -32767..32768 (6 "Overflow")
    Date,     // no check; Null kept
};

// How a column's value goes into SQL text.
enum class SqlForm : uint8_t {
    Quoted,  // 'text' with every apostrophe doubled
    Number,  // a number, formatted invariantly; anything else is refused (13)
    Date,    // a date as an ODBC date/timestamp escape, or a number; anything else refused (13)
};

constexpr SqlForm sqlFormOf(SetterKind kind) {
    switch (kind) {
        case SetterKind::Text: return SqlForm::Quoted;
        case SetterKind::Numeric:
        case SetterKind::Integer: return SqlForm::Number;
        case SetterKind::Date: return SqlForm::Date;
    }
    return SqlForm::Quoted;
}

struct Column {
    std::string_view name;         // property = column
    SetterKind kind;
    std::string_view label;        // trap label of the property's let and get
    std::string_view checkSource;  // source of the errors the let's own checks raise
    SqlForm form;
    bool refreshSkipsNull;         // Refresh leaves the property unset when the field is Null
};

// Which value of the key column selects the row in Update.
enum class KeyValue : uint8_t { Loaded, Current };

struct CollectionLabels {
    std::string_view refreshFilter, sortOrder, count, item, add, refresh, remove;
};

struct TableSpec {
    std::string_view table;
    std::span<const Column> columns;
    ConnectionFactory connect;  // the connection a collection holds and an Update opens

    // Update: "UPDATE <table> SET <assignments>  WHERE 1 = 1 AND <key> = <value> ".
    int updateKey;
    KeyValue updateKeyValue = KeyValue::Loaded;
    std::string_view updateLabel;

    // Collection: records held under the text of this column (-1: held without keys).
    int collectionKey;
    CollectionLabels labels;

    // Room for tables that depart from the company-file pattern. Empty orders mean every
    // column in column order; an empty select list means "*".
    std::span<const int> selectOrder{};  // columns read by Refresh, in this order
    std::span<const int> insertOrder{};  // columns Add writes
    std::span<const int> updateOrder{};  // columns Update assigns
    std::string_view selectList{};       // "Col1, Col2 " for an explicit SELECT list
    bool yieldPerRow = false;            // Refresh yields to the message loop once per row
};

}  // namespace tessadeck::frame

// One Column of record class `RecordClass`: label " (<RecordClass>.<name>)", check source
// "frmFields.<name>".
#define TESSADECK_COLUMN(RecordClass, name, kind)                                                          \
    ::tessadeck::frame::Column{#name, ::tessadeck::frame::SetterKind::kind, " (" #RecordClass "." #name ")", \
                               "frmFields." #name,                                                         \
                               ::tessadeck::frame::sqlFormOf(::tessadeck::frame::SetterKind::kind),        \
                               ::tessadeck::frame::SetterKind::kind == ::tessadeck::frame::SetterKind::Date},
#define TESSADECK_COLUMN_INDEX(unused, name, kind) name,

// The labels of collection class `CollClass` whose Remove carries `RecordClass`.Delete.
#define TESSADECK_COLLECTION_LABELS(CollClass, RecordClass)                                             \
    ::tessadeck::frame::CollectionLabels {                                                              \
        " (" #CollClass ".RefreshFilter)", " (" #CollClass ".SortOrder)", " (" #CollClass ".Count)",    \
            " (" #CollClass ".Item)", " (" #CollClass ".Add)", " (" #CollClass ".Refresh)",             \
            " (" #RecordClass ".Delete)"                                                                \
    }
