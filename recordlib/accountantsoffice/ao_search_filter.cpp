#include "ao_search_filter.hpp"

#include "ao_clients_impl.hpp"
#include "sql_text.hpp"
#include "tessadeck/replace_all.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace tessadeck::ao {

namespace {

[[noreturn]] void typeMismatch() { vb::RaiseError(vb::err::TypeMismatch, vb::kRuntimeSource, "Type Mismatch"); }

// The column an entry names, or none.
const frame::Column* namedColumn(const vb::Variant& entry) {
    const std::string reference = vb::UCase(vb::Trim(entry.text()));
    for (const frame::Column& c : clientsDecl().columns)
        if (reference == "CLIENTS." + vb::UCase(c.name)) return &c;
    return nullptr;
}

std::string quotedText(const std::string& text) { return "'" + ReplaceAll(text, "'", "''") + "'"; }

// A non-text column's value: a number or a date, nothing else.
std::string bareValue(const frame::Column& column, const vb::Variant& value) {
    if (value.isString()) {
        const std::string text = vb::Trim(value.str());
        if (!text.empty() && vb::isNumericText(text)) return frame::bareNumber(vb::Variant(text));
        if (column.kind == frame::SetterKind::Date && !text.empty())
            return frame::dateLiteral(vb::Variant(vb::Variant(text).toDate()));
        typeMismatch();
    }
    if (value.type() == vb::VarType::Date) return frame::dateLiteral(value);
    if (value.isNumber() || value.type() == vb::VarType::Boolean) return frame::bareNumber(value);
    typeMismatch();
}

}  // namespace

std::string searchCondition(_Collection& searchBy, const EntryAt& operatorAt, const EntryAt& valueAt) {
    std::string condition;
    const int32_t count = searchBy.get_Count();
    for (int32_t i = 1; i <= count; ++i) {
        const vb::Variant reference = searchBy.Item(vb::Variant(i));
        const frame::Column* column = namedColumn(reference);
        if (!column) continue;
        const std::string columnText = reference.text();
        const vb::Variant value = valueAt(i);
        const std::string op = operatorAt(i).text();
        if (column->kind == frame::SetterKind::Text) {
            const std::string quoted = quotedText(vb::Trim(value.text()));
            condition += vb::Trim(op) == "=" ? columnText + " LIKE " + quoted : columnText + op + quoted;
        } else {
            condition += columnText + op + bareValue(*column, value);
        }
        condition += " AND ";
    }
    if (!condition.empty()) condition.resize(condition.size() - 5);
    return condition;
}

}  // namespace tessadeck::ao
