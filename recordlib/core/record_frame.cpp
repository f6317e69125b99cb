/*
 * Keeps one record's column values for table objects described by a TableDecl. RecordState holds
 * each column's current value and, where it differs, the value last loaded. It builds and runs the
 * UPDATE that writes the record back. Every setter goes through checkedValue, which applies the
 * column's SetterKind rules, before let stores the value and notes the loaded one. loadAsStored
 * works out, without reading the database, what each column would read back as after an insert,
 * and takes those values as loaded; it returns false when that cannot be predicted. Shared helpers
 * resolve column order, names and read conversions.
 */
#include "record_frame.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "sql_text.hpp"
#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace tessadeck::frame {

namespace {

// The integer kind's range: whole numbers -32767..32768 pass (not the 16-bit range).
bool outOfIntegerRange(const vb::Variant& value) {
    // Compared as a double, so fractions inside the bounds pass; e.g. 32768 passes, 32768.5 and
    // -32768 raise Overflow, and -32767.9 passes.
    const double d = value.toDouble();
    return d > 32768 || d <= -32768;
}

std::string_view updateNameOf(const TableDecl& decl, int column) {
    // An updateNames entry replaces the column's own name in SET; the first match wins.
    for (const ColumnName& n : decl.updateNames)
        if (n.column == column) return n.name;
    return decl.columns[column].name;
}

std::string_view updateDefaultOf(const TableDecl& decl, int column) {
    // Columns with no update default give empty text.
    for (const UpdateDefault& d : decl.updateDefaults)
        if (d.column == column) return d.text;
    return "";
}

}  // namespace

const vb::Variant& checkedValue(SetterKind kind, const vb::Variant& value, std::string_view checkSource) {
    // Static so that a reference to empty text can be returned for Null input without pointing at
    // a temporary.
    static const vb::Variant emptyText{std::string()};
    switch (kind) {
        case SetterKind::Date:
        case SetterKind::Unchecked:
        case SetterKind::UncheckedSkipNull:
        // These kinds store any value as given, Null included.
        case SetterKind::UncheckedNumber: return value;
        case SetterKind::NonNullNumeric:
        case SetterKind::NonNullNumericOrEmpty:
            // Null is tested first, so it raises Invalid use of Null rather than Type Mismatch.
            if (value.isNull())
                vb::RaiseError(vb::err::InvalidUseOfNull, std::string(checkSource), "Invalid use of Null");
            // Only the OrEmpty kind lets an empty string through; for NonNullNumeric, "" must
            // still pass vb::isNumeric.
            if (kind == SetterKind::NonNullNumericOrEmpty && value.isString() && value.str().empty()) return value;
            if (!vb::isNumeric(value)) vb::RaiseError(vb::err::TypeMismatch, std::string(checkSource), "Type Mismatch");
            return value;
        case SetterKind::NonNullText:
        case SetterKind::NonNullNumber:
            if (value.isNull())
                vb::RaiseError(vb::err::InvalidUseOfNull, std::string(checkSource), "Invalid use of Null");
            return value;
        // Null becomes empty text, so a Text column never holds Null.
        case SetterKind::Text: return value.isNull() ? emptyText : value;
        case SetterKind::Numeric:
        case SetterKind::Integer:
        case SetterKind::NumericOrBlank:
            // For the three numeric kinds Null is stored as empty text with no numeric or range
            // check.
            if (value.isNull()) return emptyText;
            if (kind == SetterKind::NumericOrBlank && value.isString() && value.str().empty()) return value;
            if (!vb::isNumeric(value)) vb::RaiseError(vb::err::TypeMismatch, std::string(checkSource), "Type Mismatch");
            // The range test runs only after the value is known to be numeric.
            if (kind == SetterKind::Integer && outOfIntegerRange(value))
                vb::RaiseError(vb::err::Overflow, std::string(checkSource), "Overflow");
            return value;
    }
    return value;
}

std::optional<vb::Variant> asRead(const Column& column, vb::Variant field) {
    // Under the two skip-null rules a Null field yields nothing; loadAsStored stores Empty in its
    // place.
    if (field.isNull() && (column.read == ReadRule::SkipNull || column.read == ReadRule::TextSkipNull)) return std::nullopt;
    // A text is its own text: only other values are converted.
    if ((column.read == ReadRule::JoinedToText || column.read == ReadRule::TextSkipNull) && !field.isString())
        return vb::Variant(field.text());
    // Under the other rules the field is returned as read.
    return field;
}

std::vector<int> columnOrder(std::span<const int> order, size_t columnCount) {
    // A declared order is used as is; an empty one means every column in declaration order, e.g. 3
    // columns give 0, 1, 2.
    if (!order.empty()) return {order.begin(), order.end()};
    std::vector<int> all(columnCount);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

bool sameColumnNames(std::span<const Column> columns, std::span<const std::string_view> names) {
    // Exact, case-sensitive match of each name in order; a differing count gives false.
    return std::ranges::equal(columns, names, {}, &Column::name);
}

int columnNamed(const TableDecl& decl, std::string_view name) {
    for (size_t i = 0; i < decl.columns.size(); ++i)
        if (vb::ascii::equalsIgnoringCase(decl.columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Nothing is noted as loaded apart at first, so each loaded value equals the current one.
RecordState::RecordState(const TableDecl& decl) : decl_(&decl), current_(decl.columns.size()) {}

size_t RecordState::checkedColumn(int column) const {
    // Raises Subscript out of range for a negative column or one past the end.
    if (column < 0 || static_cast<size_t>(column) >= current_.size()) vb::raise(vb::err::SubscriptOutOfRange);
    return static_cast<size_t>(column);
}

vb::Variant RecordState::loaded(int column) const {
    const size_t at = checkedColumn(column);
    // A set bit means the loaded value was Empty while the current one differs; only columns below
    // 64 have a bit, the rest use loadedApart_.
    if (at < 64 && (loadedEmptyApart_ >> at & 1)) return {};
    for (const auto& [apart, value] : loadedApart_)
        if (apart == column) return value;
    // With nothing noted apart, the loaded value is the current one.
    return current_.get(at);
}

void RecordState::let(int column, const vb::Variant& value) {
    const Column& c = decl_->columns[column];
    vb::trapped(c.label, [&] {
        // The check runs first, so a rejected value raises before any state changes.
        const vb::Variant& stored = checkedValue(c.kind, value, c.checkSource);
        const uint64_t emptyBit = column < 64 ? uint64_t{1} << column : 0;
        const auto apart = std::find_if(loadedApart_.begin(), loadedApart_.end(),
                                        [&](const auto& entry) { return entry.first == column; });
        // While loading, the new value is itself the loaded one, so any kept difference is
        // dropped. Otherwise the value from before the first change is kept once, as a bit when
        // Empty and below 64 or else as an entry; later changes leave it alone.
        if (loading) {
            // The loaded value follows: equal to the current one again.
            loadedEmptyApart_ &= ~emptyBit;
            if (apart != loadedApart_.end()) loadedApart_.erase(apart);
        } else if (!(loadedEmptyApart_ & emptyBit) && apart == loadedApart_.end()) {
            // The loaded value stays what the current one was until now.
            if (emptyBit && current_.isEmpty(static_cast<size_t>(column)))
                loadedEmptyApart_ |= emptyBit;
            else
                loadedApart_.emplace_back(column, current_.get(static_cast<size_t>(column)));
        }
        // Stored last because the bookkeeping above reads the old current value.
        current_.set(static_cast<size_t>(column), stored);
    });
}

vb::Variant RecordState::get(int column) const {
    const Column& c = decl_->columns[column];
    return vb::trapped(c.label, [&] { return current_.get(static_cast<size_t>(column)); });
}

std::string RecordState::updateStatement() const {
    std::string sql = "UPDATE " + std::string(decl_->table) + " SET ";
    // With a gate column, an Empty gate leaves SET with no assignments, and each Empty column
    // takes its update default; without a gate, Empty columns are left out.
    const bool gated = decl_->updateGate >= 0;
    if (!gated || !vb::isEmptyValue(get(decl_->updateGate))) {
        for (int i : columnOrder(decl_->updateOrder, decl_->columns.size())) {
            vb::Variant value = get(i);
            if (vb::isEmptyValue(value)) {
                if (!gated) continue;
                value = std::string(updateDefaultOf(*decl_, i));
            }
            const Column& c = decl_->columns[i];
            sql += updateNameOf(*decl_, i);
            sql += " = ";
            appendLiteral(sql, c, value);
            sql += ", ";
        }
    }
    // Drops the last ", "; with no assignment it cuts into "SET " and the database refuses it.
    sql.resize(sql.size() - 2);
    const Column& key = decl_->columns[decl_->updateKey];
    // With KeyValue::Loaded the WHERE finds the row by the key as it was loaded, even if the key
    // has been changed since.
    const vb::Variant keyValue =
        decl_->updateKeyValue == KeyValue::Loaded ? loaded(decl_->updateKey) : current(decl_->updateKey);
    // updateKeyPiece, when given, replaces "AND <key> = "; e.g. key ID gives " WHERE 1 = 1 AND ID
    // = " followed by the key's literal and then updateEnding.
    const std::string keyPiece =
        decl_->updateKeyPiece.empty() ? "AND " + std::string(key.name) + " = " : std::string(decl_->updateKeyPiece);
    sql += std::string(" ") + " WHERE 1 = 1 " + keyPiece + literal(key, keyValue) + std::string(decl_->updateEnding);
    return sql;
}

bool RecordState::update() const {
    return vb::trapped(decl_->updateLabel, [&] {
        const std::string sql = updateStatement();
        // A connection is asked of the declaration for each update.
        const std::shared_ptr<TableConnection> connection = decl_->connect();
        const bool done = connection->execute(sql);
        // The written callback runs only when set, and only after execute has returned.
        if (decl_->written) decl_->written();
        return done;
    });
}

void RecordState::appendCurrentLiteral(std::string& out, int column, bool quoted) const {
    const size_t at = checkedColumn(column);
    const Column& c = decl_->columns[at];
    // A String value is quoted straight from its stored text when quoting is asked for or the
    // column form is Quoted; other values go through appendQuoted or appendLiteral.
    if (current_.type(at) == vb::VarType::String && (quoted || c.form == SqlForm::Quoted)) {
        vb::appendQuoted(out, current_.textOf(at), '\'');
        return;
    }
    const vb::Variant value = current_.get(at);
    if (quoted) appendQuoted(out, value);
    else appendLiteral(out, c, value);
}

void RecordState::loadedAsCurrent(int column) {
    // Clears both the Empty bit and any kept entry, so loaded reads the current value again.
    if (column < 64) loadedEmptyApart_ &= ~(uint64_t{1} << column);
    std::erase_if(loadedApart_, [&](const auto& entry) { return entry.first == column; });
}

bool RecordState::loadAsStored() {
    const TableDecl& d = *decl_;
    const size_t count = d.columns.size();
    // Record states with more than 64 columns are refused.
    if (count > 64) return false;
    // The read-back column is -1 without a readBackKey, else readBackColumn when set, else
    // collectionKey; it always counts as written and as a number.
    const int readBack = d.readBackKey.empty() ? -1 : d.readBackColumn >= 0 ? d.readBackColumn : d.collectionKey;
    // What the database holds for each column: the value as it stands, as a 32-bit number, as
    // its text, 0 or Null.
    enum class Stored : uint8_t { Current, Long, Text, Zero, Null };
    std::array<Stored, 64> stored{};
    for (size_t at = 0; at < count; ++at) {
        const int column = static_cast<int>(at);
        const vb::VarType type = current_.type(at);
        // Written means the read-back column, or a column named by insertOrder (every column when
        // that is empty) whose value is not empty.
        const bool written = column == readBack || ((d.insertOrder.empty() || lists(d.insertOrder, column)) &&
                                                    !current_.isEmptyValue(at));
        if (!written) {
            // A column left out of the insert reads back as 0 when zeroDefaults lists it, else as
            // Null.
            stored[at] = lists(d.zeroDefaults, column) ? Stored::Zero : Stored::Null;
            continue;
        }
        const bool number = type == vb::VarType::Integer || type == vb::VarType::Long;
        switch (column == readBack ? SqlForm::Number : d.columns[at].form) {
            case SqlForm::Quoted:
                if (lists(d.insertQuoted, column)) return false;  // a number column's text is converted
                stored[at] = type == vb::VarType::String ? Stored::Current : Stored::Text;
                break;
            case SqlForm::Number:
                // A Number column needs an Integer or Long value; a Long reads back unchanged and
                // an Integer as a Long.
                if (!number) return false;
                stored[at] = type == vb::VarType::Long ? Stored::Current : Stored::Long;
                break;
            // The stored form of a date is not predicted, so the load is refused.
            case SqlForm::Date: return false;
        }
    }
    // Every false return happens above, before any value changes, so a refused load leaves the
    // record as it was; from here let takes each value as the loaded one.
    loading = true;
    for (size_t at = 0; at < count; ++at) {
        const int column = static_cast<int>(at);
        const Column& c = d.columns[at];
        // Columns outside a non-empty selectOrder are not read back and become Empty.
        if (!d.selectOrder.empty() && !lists(d.selectOrder, column)) {
            let(column, vb::Variant());
            continue;
        }
        // A text or a Long read back as it stands is the current value already.
        if (stored[at] == Stored::Current && (c.read != ReadRule::TextSkipNull || current_.type(at) == vb::VarType::String)) {
            // Only the loaded note is cleared; let is skipped because the value would not change.
            loadedAsCurrent(column);
            continue;
        }
        vb::Variant field;
        switch (stored[at]) {
            case Stored::Current: field = current_.get(at); break;
            // e.g. Integer 5 becomes Long 5.
            case Stored::Long: field = current_.get(at).toLong(); break;
            case Stored::Text: field = current_.get(at).text(); break;
            // A zero default reads back as a 32-bit 0.
            case Stored::Zero: field = int32_t{0}; break;
            case Stored::Null: field = vb::Null; break;
        }
        std::optional<vb::Variant> value = asRead(c, std::move(field));
        // When asRead yields nothing (a skipped Null), the column is set to Empty.
        let(column, value ? *value : vb::Variant());
    }
    loading = false;
    return true;
}

}  // namespace tessadeck::frame
