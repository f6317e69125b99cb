/*
 * Builds the client record's UPDATE and INSERT text from its RecordState and its TableDecl. Both
 * walk the declared columns in order: UPDATE keeps only the columns that changedSinceLoad reports
 * as differing from their loaded value, and INSERT keeps only the non-blank ones. Each value goes
 * through valueOf, which picks its quoting from the column's kind.
 */
#include "ao_statements.hpp"

#include "sql_text.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace tessadeck::ao {

using frame::Column;
using frame::SetterKind;

namespace {

std::string columnName(const Column& c) { return vb::LCase(c.name); }

bool isQuotedColumn(const Column& c) { return c.kind == SetterKind::Text; }

bool isNumberLike(const vb::Variant& v) {
    return v.isNumber() || v.type() == vb::VarType::Boolean || v.type() == vb::VarType::Date;
}

std::string valueOf(const Column& c, const vb::Variant& value) {
    return isQuotedColumn(c) ? frame::quoted(value) : bareOrQuoted(value);
}

}  // namespace

bool changedSinceLoad(const vb::Variant& current, const vb::Variant& loaded) {
    if (current.isNull() || loaded.isNull()) return current.isNull() != loaded.isNull();
    if (current.isObject() || loaded.isObject() || current.isMissing() || loaded.isMissing())
        return !(current == loaded);
    // Empty against Empty is settled here, so the next test sees at most one Empty: Empty against
    // 0 or "" counts as unchanged, and against 5 or "a" as changed.
    if (current.isEmpty() && loaded.isEmpty()) return false;
    if (current.isEmpty() || loaded.isEmpty()) {
        const vb::Variant& other = current.isEmpty() ? loaded : current;
        return other.isString() ? !other.str().empty() : other.toDouble() != 0;
    }
    if (current.isString() && loaded.isString()) return current.str() != loaded.str();
    // A text beside a non-text never matches, even when both read as the same number, so a loaded
    // 5 with a current "5" is written.
    if (current.isString() || loaded.isString()) return true;
    if (isNumberLike(current) && isNumberLike(loaded)) return current.toDouble() != loaded.toDouble();
    return true;
}

std::string bareOrQuoted(const vb::Variant& value) {
    if (value.isString() && !vb::isNumeric(value)) return frame::quoted(value);
    // A number, a date or a numeric text; anything else is refused with 13.
    return frame::dateLiteral(value);
}

std::string updateStatement(const frame::RecordState& record) {
    const frame::TableDecl& decl = record.decl();
    std::string assignments;
    for (int i = 0; i < static_cast<int>(decl.columns.size()); ++i) {
        if (!changedSinceLoad(record.current(i), record.loaded(i))) continue;
        const Column& c = decl.columns[i];
        const vb::Variant& value = record.current(i);
        // Only non-text columns turn a blank into NULL, giving "<col> = NULL"; a text column
        // changed to blank still goes through valueOf and is quoted.
        const bool null = !isQuotedColumn(c) && vb::isEmptyValue(value);
        assignments += columnName(c) + (null ? " = NULL" : " = " + valueOf(c, value)) + ", ";
    }
    if (assignments.empty()) return "";
    assignments.resize(assignments.size() - 2);
    // The key comes from the loaded values rather than the current ones, so a record whose
    // ClientID was changed is found under its old id while SET writes the new one.
    const vb::Variant& key = record.loaded(decl.updateKey);
    return "UPDATE " + std::string(decl.table) + " SET " + assignments + " " + " WHERE 1 = 1 " +
           std::string(decl.updateKeyPiece) + frame::quoted(key) + std::string(decl.updateEnding);
}

std::string insertStatement(const frame::RecordState& record) {
    const frame::TableDecl& decl = record.decl();
    std::string names;
    std::string values;
    for (int i = 0; i < static_cast<int>(decl.columns.size()); ++i) {
        const vb::Variant& value = record.current(i);
        // Blank values are left out rather than written as NULL, so a record that is blank
        // everywhere yields no column and "" is returned.
        if (vb::isEmptyValue(value)) continue;
        const Column& c = decl.columns[i];
        names += columnName(c) + ", ";
        values += valueOf(c, value) + ", ";
    }
    if (names.empty()) return "";
    names.resize(names.size() - 2);
    values.resize(values.size() - 2);
    return "INSERT INTO " + std::string(decl.table) + " (" + names + ") " + "VALUES(" + values + ")";
}

}  // namespace tessadeck::ao
