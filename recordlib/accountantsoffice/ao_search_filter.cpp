#include "ao_search_filter.hpp"

#include "ao_clients_impl.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace tessadeck::ao {

namespace {

constexpr char kLikeEscape = '\\';

[[noreturn]] void typeMismatch() { vb::RaiseError(vb::err::TypeMismatch, vb::kRuntimeSource, "Type Mismatch"); }

// The column an entry names, or none.
const frame::Column* namedColumn(const vb::Variant& entry) {
    const std::string reference = vb::Trim(entry.text());
    for (const frame::Column& c : clientsDecl().columns)
        if (vb::equalsIgnoringCase(reference, "clients." + std::string(c.name))) return &c;
    return nullptr;
}

// A recognised reference ("<blanks>CLIENTS.<column><blanks>" in any letter case, so its first point
// separates the names) as the caller wrote it, with table and column each quoted as an identifier,
// so that a column named by a keyword (GROUP, CURRENT) reads as a column.
std::string columnReference(const std::string& reference) {
    const size_t first = reference.find_first_not_of(' ');
    const size_t last = reference.find_last_not_of(' ');
    const std::string_view names = std::string_view(reference).substr(first, last - first + 1);
    const size_t point = names.find('.');
    return reference.substr(0, first) + vb::quoted(names.substr(0, point), '"') + "." +
           vb::quoted(names.substr(point + 1), '"') + reference.substr(last + 1);
}

// The value of an "=" on a text column as a LIKE pattern: "*" and "?" are the caller's
// wildcards; "%", "_" and the escape character itself match themselves.
std::string likePattern(const std::string& value) {
    std::string pattern;
    for (char c : value) {
        if (c == '%' || c == '_' || c == kLikeEscape) pattern += kLikeEscape;
        pattern += c == '*' ? '%' : c == '?' ? '_' : c;
    }
    return pattern;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads between `least` and `most` digits at `at`.
bool digits(std::string_view text, size_t& at, size_t least, size_t most) {
    size_t n = 0;
    while (at < text.size() && n < most && isDigit(text[at])) {
        ++at;
        ++n;
    }
    return n >= least;
}

bool literal(std::string_view text, size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

// A date text with nothing after it, in the two forms the runtime reads as dates:
// "yyyy-mm-dd[( |T)hh:mm[:ss]]" and "m/d/yyyy[ h:mm:ss[ AM|PM]]". Anything behind the date (a
// second condition, a comment) makes it no date at all.
bool isWholeDateText(std::string_view text) {
    size_t at = 0;
    if (digits(text, at, 4, 4)) {
        if (!(literal(text, at, "-") && digits(text, at, 1, 2) && literal(text, at, "-") && digits(text, at, 1, 2)))
            return false;
        if (at == text.size()) return true;
        if (text[at] != ' ' && text[at] != 'T') return false;
        ++at;
        if (!(digits(text, at, 1, 2) && literal(text, at, ":") && digits(text, at, 2, 2))) return false;
        if (at < text.size() && !(literal(text, at, ":") && digits(text, at, 2, 2))) return false;
        return at == text.size();
    }
    at = 0;
    if (!(digits(text, at, 1, 2) && literal(text, at, "/") && digits(text, at, 1, 2) && literal(text, at, "/") &&
          digits(text, at, 4, 4)))
        return false;
    if (at == text.size()) return true;
    if (!(literal(text, at, " ") && digits(text, at, 1, 2) && literal(text, at, ":") && digits(text, at, 2, 2) &&
          literal(text, at, ":") && digits(text, at, 2, 2)))
        return false;
    if (at == text.size()) return true;
    const std::string_view meridiem = text.substr(at);
    return meridiem == " AM" || meridiem == " PM" || meridiem == " am" || meridiem == " pm";
}

// A non-text column's value: a number or a date, nothing else.
std::string bareValue(const frame::Column& column, const vb::Variant& value) {
    if (value.isString()) {
        const std::string text = vb::Trim(value.str());
        if (!text.empty() && vb::isNumericText(text)) return frame::bareNumber(vb::Variant(text));
        if (column.kind != frame::SetterKind::Date || !isWholeDateText(text)) typeMismatch();
        vb::Date date;
        try {
            date = vb::Variant(text).toDate();
        } catch (const vb::Error&) {
            typeMismatch();  // a date of the right shape that is none (month 13)
        }
        return frame::dateLiteral(vb::Variant(date));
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
        const std::string columnText = columnReference(reference.text());
        const vb::Variant value = valueAt(i);
        const std::string op = operatorAt(i).text();
        if (column->kind == frame::SetterKind::Text) {
            const std::string text = vb::Trim(value.text());
            condition += vb::Trim(op) == "="
                             ? columnText + " LIKE " + vb::quoted(likePattern(text), '\'') + " ESCAPE '" + kLikeEscape + "'"
                             : columnText + op + vb::quoted(text, '\'');
        } else {
            condition += columnText + op + bareValue(*column, value);
        }
        condition += " AND ";
    }
    if (!condition.empty()) condition.resize(condition.size() - 5);
    return condition;
}

}  // namespace tessadeck::ao
