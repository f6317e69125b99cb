#pragma once
// The declaration of one table class pair, as data: the columns with their setter kinds and labels,
// the table name, the keys and the collection's labels. It drives the record and collection frames
// (record_frame.hpp, collection_frame.hpp); a table class adds no behaviour of its own unless it
// departs from the frame. Built from the table's column list macro (tessadeck/table_members.hpp):
//
//   constexpr frame::Column kCardsColumns[] = {CARDS_COLUMNS(TESSADECK_COLUMN, clsCards)};
//   struct CardsCol { enum : int { CARDS_COLUMNS(TESSADECK_COLUMN_INDEX, _) }; };

#include <algorithm>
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
    // Tables whose records refuse Null (94 "Invalid use of Null", with the check source):
    NonNullText,    // written quoted; a field is read joined to "" (Null -> "", a number -> its text)
    NonNullNumber,  // written as a number; a Null field is not read
    // Role tables: Null refused (94), then the numeric test (13); written as a number, a Null
    // field is not read.
    NonNullNumeric,
    // As NonNullNumeric, but the empty text passes too; a field is read as its text unless Null.
    NonNullNumericOrEmpty,
    // Records that take any value, Null included: written quoted; a field is read joined to "",
    // or (SkipNull) left unset when Null. UncheckedNumber is written as a number (13 otherwise).
    Unchecked,
    UncheckedSkipNull,
    UncheckedNumber,
    // As Numeric, but the empty text (and Empty) is stored without the numeric test.
    NumericOrBlank,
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
        case SetterKind::Integer:
        case SetterKind::NonNullNumber:
        case SetterKind::NonNullNumeric:
        case SetterKind::NonNullNumericOrEmpty:
        case SetterKind::UncheckedNumber:
        case SetterKind::NumericOrBlank: return SqlForm::Number;
        case SetterKind::Date: return SqlForm::Date;
        case SetterKind::NonNullText:
        case SetterKind::Unchecked:
        case SetterKind::UncheckedSkipNull: return SqlForm::Quoted;
    }
    return SqlForm::Quoted;
}

// What Refresh does with a field's value before the property's let.
enum class ReadRule : uint8_t {
    Assign,           // pass it as it is
    SkipNull,         // leave the property unset when the field is Null
    JoinedToText,     // pass the field joined to the empty text: Null -> "", a number -> its text
    TextSkipNull,     // leave the property unset when the field is Null, else pass its text
};

constexpr ReadRule readRuleOf(SetterKind kind) {
    switch (kind) {
        case SetterKind::Date:
        case SetterKind::NonNullNumber:
        case SetterKind::NonNullNumeric:
        case SetterKind::UncheckedSkipNull:
        case SetterKind::UncheckedNumber: return ReadRule::SkipNull;
        case SetterKind::NonNullText:
        case SetterKind::Unchecked: return ReadRule::JoinedToText;
        case SetterKind::NonNullNumericOrEmpty: return ReadRule::TextSkipNull;
        default: return ReadRule::Assign;
    }
}

struct Column {
    std::string_view name;         // property = column
    SetterKind kind;
    std::string_view label;        // trap label of the property's let and get
    std::string_view checkSource;  // source of the errors the let's own checks raise
    SqlForm form;
    ReadRule read;
};

// Whether `columns` (one of a TableDecl's orders or sets) lists `column`.
constexpr bool lists(std::span<const int> columns, int column) {
    return std::ranges::find(columns, column) != columns.end();
}

// Which value of the key column selects the row in Update.
enum class KeyValue : uint8_t { Loaded, Current };

// What Refresh does when reading a row fails.
enum class RowFailure : uint8_t {
    SkipColumn,  // a column that cannot be read or set stays unset; a refused key ends Refresh
    EndRefresh,  // the row's record stops loading and the error ends Refresh
    SkipStep,    // the failing step is given up (the record stops loading) and the row goes on;
                 // a record whose key is refused is not held
    SkipColumnKeepFirstKey,  // as SkipColumn, and every row is held: the first row of each key
                             // under that key, a row whose key is empty or already held (letter
                             // case aside) without one
};

// A text Update writes for a column whose value is empty (see TableDecl::updateGate).
struct UpdateDefault {
    int column;
    std::string_view text;
};

// The name a statement gives a column where it differs from the property's.
struct ColumnName {
    int column;
    std::string_view name;
};

// The labels of a collection's members that only keep what they are given (held_collection.hpp).
struct HeldLabels {
    std::string_view refreshFilter, sortOrder, count, item;
};
struct CollectionLabels : HeldLabels {
    std::string_view add, refresh, remove;
};

struct TableDecl {
    std::string_view table;
    std::span<const Column> columns;
    ConnectionFactory connect;  // the connection a collection holds and an Update opens

    // Update: "UPDATE <table> SET <assignments>" less its last two characters, then " ",
    // " WHERE 1 = 1 ", the key piece ("AND <key> = " unless given), the key value and the ending.
    int updateKey;
    KeyValue updateKeyValue = KeyValue::Loaded;
    std::string_view updateLabel;
    std::string_view updateKeyPiece{};
    std::string_view updateEnding = " ";
    // When set, the SET list depends on this column alone: with its current value empty
    // nothing is assigned; otherwise every column of the update order is assigned, an empty
    // one as its update default (the empty text when it has none).
    int updateGate = -1;
    std::span<const UpdateDefault> updateDefaults{};
    std::span<const ColumnName> updateNames{};  // SET list names that differ from the property's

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
    bool yieldAfterRow = false;          // ... once per row, after the row is held (or dropped)
    RowFailure rowFailure = RowFailure::SkipColumn;
    // Add: "<insertOpening><names>" less two characters, ") ", "<valuesOpening><values>" less
    // two characters, ")". Empty openings mean "INSERT INTO <table> (" and "VALUES(".
    std::string_view insertOpening{};
    std::string_view valuesOpening{};
    // Add of a table whose database assigns the key: this query's first field is written into
    // the record's key property (collectionKey) before the record is held under it. With
    // readBackAppendsKey the record's current key, written bare, completes the query.
    std::string_view readBackKey{};      // e.g. "SELECT MAX(ContactID) FROM Contacts"
    bool readBackAppendsKey = false;     // e.g. "SELECT ContactID FROM ContactOpts WHERE ContactID = " 5
    // The column the read-back fills when it is not the collection key (a table held under
    // another column than its own row key); -1: the collection key.
    int readBackColumn = -1;
    // Add appends the record without a key (it is reached by position until the next Refresh).
    bool addUnkeyed = false;
    // Release closes the connection before letting go of the held records (the other way
    // round by default). Either order is safe: a held record never uses its collection's
    // connection.
    bool releaseConnectionFirst = false;
    // Columns Add writes between apostrophes although Update writes them bare; only columns
    // whose let lets numbers (or the empty text) alone through.
    std::span<const int> insertQuoted{};
    // The columns the database gives 0 when Add leaves them out (the others it leaves Null): the
    // table's defaults in the workspace schema, which RecordState::loadAsStored stands on.
    std::span<const int> zeroDefaults{};
    // Called after each statement that has changed the table (Add's insert, Update, Remove's
    // delete), for what the library keeps of the table's rows between reads.
    void (*written)() = nullptr;
};

}  // namespace tessadeck::frame

// One Column of record class `RecordClass`: label " (<RecordClass>.<name>)", check source
// "frmFields.<name>".
#define TESSADECK_COLUMN(RecordClass, name, kind)                                                          \
    ::tessadeck::frame::Column{#name, ::tessadeck::frame::SetterKind::kind, " (" #RecordClass "." #name ")", \
                               "frmFields." #name,                                                         \
                               ::tessadeck::frame::sqlFormOf(::tessadeck::frame::SetterKind::kind),        \
                               ::tessadeck::frame::readRuleOf(::tessadeck::frame::SetterKind::kind)},
#define TESSADECK_COLUMN_INDEX(unused, name, ...) name,

// A column with its own check source and, optionally, its own label (default
// " (<LabelClass>.<name>)"): column lists of the form C(X, name, kind, checkSource[, label]).
#define TESSADECK_PP_FIRST(first, ...) first
#define TESSADECK_PP_FIRST_OF(...) TESSADECK_PP_FIRST(__VA_ARGS__)
#define TESSADECK_CHECKED_COLUMN(LabelClass, name, kind, checkSource, ...)                                 \
    ::tessadeck::frame::Column{#name, ::tessadeck::frame::SetterKind::kind,                                \
                               TESSADECK_PP_FIRST_OF(__VA_ARGS__ __VA_OPT__(, ) " (" #LabelClass "." #name ")"), \
                               checkSource, ::tessadeck::frame::sqlFormOf(::tessadeck::frame::SetterKind::kind), \
                               ::tessadeck::frame::readRuleOf(::tessadeck::frame::SetterKind::kind)},

// The labels of collection class `CollClass` whose Remove carries `RecordClass`.Delete.
#define TESSADECK_COLLECTION_LABELS(CollClass, RecordClass)                                             \
    ::tessadeck::frame::CollectionLabels {                                                              \
        " (" #CollClass ".RefreshFilter)", " (" #CollClass ".SortOrder)", " (" #CollClass ".Count)",    \
            " (" #CollClass ".Item)", " (" #CollClass ".Add)", " (" #CollClass ".Refresh)",             \
            " (" #RecordClass ".Delete)"                                                                \
    }
