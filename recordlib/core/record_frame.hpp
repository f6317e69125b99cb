#pragma once
// The record frame: one row of one table as an object, driven by its TableDecl. Each
// property holds a current and a loaded value (the loaded one follows every successful let
// while mbLoading is True); its let applies the column's setter kind; Update writes the
// non-empty current values of the update order back (or, for a gated table, every value of
// it, defaults in place of empty ones) and selects the row by the key's loaded (or current)
// value. Values written bare must be numbers (13 otherwise), so no text enters SQL unquoted.
//
// A record class is declared in one line per table,
//   TESSADECK_RECORD_CLASS(CardsRecord, _clsCards, CARDS_COLUMNS, CardsCol, cardsDecl)
// which derives from TableRecord and forwards each column's let and get by index. It also
// lists its properties' names in column order (kPropertyColumns): where they are its decl's
// column names, its property named after column i is exactly let(i) and get(i) of its state,
// and the collection frame reads and writes the record through the state instead of by name
// (propertiesAreColumns below).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/create.hpp"
#include "com/object.hpp"
#include "record_values.hpp"
#include "table_decl.hpp"
#include "vb/variant.hpp"

namespace tessadeck::frame {

class RecordState {
public:
    explicit RecordState(const TableDecl& decl);

    const TableDecl& decl() const { return *decl_; }
    bool loading = false;

    // A property's let and get, each trapped with the column's label.
    void let(int column, const vb::Variant& value);
    vb::Variant get(int column) const;

    vb::Variant current(int column) const { return current_.get(checkedColumn(column)); }
    vb::Variant loaded(int column) const;
    // Whether the current value is empty (vb::isEmptyValue), and the current value as a
    // statement writes it (`quoted`: between apostrophes whatever the column's form), appended
    // to `out`; what get(column) and literal() give, without making a copy of a text.
    bool currentIsEmpty(int column) const { return current_.isEmptyValue(checkedColumn(column)); }
    void appendCurrentLiteral(std::string& out, int column, bool quoted) const;

    // The UPDATE statement for the current values (raises 13 for a value that cannot be written bare).
    std::string updateStatement() const;
    // Update: trapped with the decl's update label; sends the statement through a connection of
    // its own (or the one the workspace operation under way shares), released before returning.
    bool update() const;

    // Add has just inserted this record's row and read its key back into it. Makes the record
    // what a Refresh of that row makes of a new record, without reading it: each column of the
    // select order takes, by its read rule, what the database stores for it (the key as read
    // back; a value Add wrote, a text as the text between its apostrophes and a 16- or 32-bit
    // whole number as a 32-bit one; a column Add left out, its default: 0 for the decl's
    // zeroDefaults, else Null); every other column is Empty; the loaded values are the current
    // ones, and the record is not loading afterwards. False, with nothing changed, when a value's
    // stored form cannot be told without reading (another kind of number, a date, a text in a
    // number column) or the table has more than 64 columns.
    bool loadAsStored();

private:
    // `column`, or 9 "Subscript out of range" when the record has no such column.
    size_t checkedColumn(int column) const;
    // Column `column`'s loaded value becomes its current one.
    void loadedAsCurrent(int column);

    const TableDecl* decl_;
    RecordValues current_;
    // The loaded values that differ from the current ones, by column: a column in neither has
    // its loaded value equal to its current one. A record is loaded once and seldom changed
    // afterwards, so most records hold one copy of their values instead of two; a new record is
    // set column by column from Empty, which the mask records without holding a value.
    uint64_t loadedEmptyApart_ = 0;  // bit c: column c's loaded value is Empty
    std::vector<std::pair<int, vb::Variant>> loadedApart_;
};

// Applies a setter kind to a value: the value to store (`value` itself, or the empty text
// that stands for Null, which lives as long as the program), or the kind's error (13 / 6 with
// `checkSource`).
const vb::Variant& checkedValue(SetterKind kind, const vb::Variant& value, std::string_view checkSource);

// What Refresh hands the let of column `column` for a field's value: nothing when the column's
// read rule leaves the property unset for a Null, else the value as the rule makes it.
std::optional<vb::Variant> asRead(const Column& column, vb::Variant field);

// The order a statement walks: `order` when given, else every column.
std::vector<int> columnOrder(std::span<const int> order, size_t columnCount);
// Calls `f` with each column of that order, without making it.
template <class F>
void forEachColumn(std::span<const int> order, size_t columnCount, F&& f) {
    if (!order.empty()) {
        for (int i : order) f(i);
        return;
    }
    for (size_t i = 0; i < columnCount; ++i) f(static_cast<int>(i));
}

// Whether `names` are the names of `columns`, in order.
bool sameColumnNames(std::span<const Column> columns, std::span<const std::string_view> names);

// Whether every property of `Record` (a class declared with TESSADECK_RECORD_CLASS) named after
// a column of `decl` is that column's let and get of the record's state: `decl` is the
// record's own and its column list is the class's property list, name for name. The lists are
// compared once per class.
template <class Record>
bool propertiesAreColumns(const TableDecl& decl) {
    static const bool same = sameColumnNames(Record::propertyDecl().columns, Record::kPropertyColumns);
    return same && &decl == &Record::propertyDecl();
}

// The column of `decl` whose name is `name`, letter case ignored as in a property look-up; -1
// when there is none.
int columnNamed(const TableDecl& decl, std::string_view name);

// The state of `object` when it is a `Record` whose properties are its columns
// (propertiesAreColumns): its property named after column i is let(i) and get(i) of that state.
// Null otherwise (another class, or Nothing).
template <class Record>
RecordState* columnStateOf(com::IDispatch* object) {
    auto* own = dynamic_cast<Record*>(object);
    return own && propertiesAreColumns<Record>(Record::propertyDecl()) ? &own->state() : nullptr;
}

// Property `name` of `object`, which is column `column` of `state` when both are given
// (columnStateOf, columnNamed): read through the state, else by name. The same value or error.
inline vb::Variant propertyGet(com::IDispatch* object, RecordState* state, int column, std::string_view name) {
    if (state && column >= 0) return state->get(column);
    return com::get(object, name);
}
inline void propertyLet(com::IDispatch* object, RecordState* state, int column, std::string_view name,
                        const vb::Variant& value) {
    if (state && column >= 0) state->let(column, value);
    else com::let(object, name, value);
}

template <class Impl, class Interface>
class TableRecord : public com::Object<Impl, Interface> {
public:
    explicit TableRecord(const TableDecl& decl) : state_(decl) {}

    bool get_mbLoading() override { return state_.loading; }
    void let_mbLoading(bool value) override { state_.loading = value; }
    bool Update() override { return state_.update(); }

    RecordState& state() { return state_; }

protected:
    RecordState state_;
};

}  // namespace tessadeck::frame

#define TESSADECK_COLUMN_OVERRIDES(Cols, name, ...)                                               \
    void let_##name(const vb::Variant& vData) override { state_.let(Cols::name, vData); }           \
    vb::Variant get_##name() override { return state_.get(Cols::name); }

#define TESSADECK_PROPERTY_NAME(unused, name, ...) #name,

#define TESSADECK_RECORD_CLASS(Impl, Interface, COLUMNS, Cols, decl)                                \
    class Impl final : public ::tessadeck::frame::TableRecord<Impl, Interface> {                    \
    public:                                                                                          \
        Impl() : TableRecord(decl) {}                                                                \
        COLUMNS(TESSADECK_COLUMN_OVERRIDES, Cols)                                                    \
        static constexpr std::string_view kPropertyColumns[] = {COLUMNS(TESSADECK_PROPERTY_NAME, _)}; \
        static const ::tessadeck::frame::TableDecl& propertyDecl() { return decl; }                 \
    };
