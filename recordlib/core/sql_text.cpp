#include "sql_text.hpp"

#include <cmath>
#include <cstdio>

#include "sql_number.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace tessadeck::frame {

namespace {
[[noreturn]] void typeMismatch() { vb::RaiseError(vb::err::TypeMismatch, vb::kRuntimeSource, "Type Mismatch"); }
}  // namespace

void appendQuoted(std::string& out, const vb::Variant& value) {
    if (value.isString()) return vb::appendQuoted(out, value.str(), '\'');
    vb::appendQuoted(out, value.text(), '\'');  // the text raises before `out` changes
}

std::string quoted(const vb::Variant& value) {
    std::string out;
    appendQuoted(out, value);
    return out;
}

void appendLiteral(std::string& out, const Column& column, const vb::Variant& value) {
    if (column.form == SqlForm::Quoted) appendQuoted(out, value);
    else out += literal(column, value);
}

std::string bareNumber(const vb::Variant& value) {
    if (value.isEmpty()) return "";
    if (value.isString()) return exactNumberText(value.str());
    if (value.type() == vb::VarType::Boolean) return vb::formatNumber(value.toDouble());
    if (value.isNumber()) {
        // An infinity or NaN has no SQL form; its text (INF, NAN) would be read as a name.
        if (!std::isfinite(value.toDouble())) vb::RaiseError(vb::err::Overflow, vb::kRuntimeSource, "Overflow");
        return value.toString();
    }
    typeMismatch();
}

std::string dateLiteral(const vb::Variant& value) {
    if (value.type() != vb::VarType::Date) return bareNumber(value);
    int y, mo, d, h, mi, s;
    value.toDate().toParts(y, mo, d, h, mi, s);
    char text[48];
    if (h == 0 && mi == 0 && s == 0)
        std::snprintf(text, sizeof text, "{d '%04d-%02d-%02d'}", y, mo, d);
    else
        std::snprintf(text, sizeof text, "{ts '%04d-%02d-%02d %02d:%02d:%02d'}", y, mo, d, h, mi, s);
    return text;
}

std::string literal(const Column& column, const vb::Variant& value) {
    switch (column.form) {
        case SqlForm::Quoted: return quoted(value);
        case SqlForm::Number: return bareNumber(value);
        // A date column takes a date or a number only: text, even text that reads as a number,
        // is refused, so what a caller typed never goes into the statement as a date.
        case SqlForm::Date:
            if (value.isString()) typeMismatch();
            return dateLiteral(value);
    }
    return quoted(value);
}

}  // namespace tessadeck::frame
