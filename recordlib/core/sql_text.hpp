#pragma once
// Values written into SQL text. Text goes between apostrophes with every apostrophe doubled;
// anything written bare must be a number (a number formatted invariantly, or a text that
// passes the strict numeric test, written digit for digit: sql_number.hpp), or (in a date
// column) a date as an ODBC escape. Anything else is refused with 13 "Type Mismatch" before a
// statement is sent, so no text reaches a statement unquoted.

#include <string>
#include <string_view>

#include "table_decl.hpp"
#include "vb/variant.hpp"

namespace tessadeck::frame {

// 'value' with every apostrophe doubled.
std::string quoted(const vb::Variant& value);
// The one writer of bare numbers: a number's invariant text (Boolean -1 / 0), a numeric
// text as the number it spells (exactNumberText); Empty gives "" (a key that was never set).
// Raises 13 for anything else, 6 for a number SQL cannot hold.
std::string bareNumber(const vb::Variant& value);
// {d 'yyyy-mm-dd'} or {ts 'yyyy-mm-dd hh:mm:ss'} for a date, bareNumber for anything else.
std::string dateLiteral(const vb::Variant& value);
// The value as `column` writes it; a date column refuses any text (13).
std::string literal(const Column& column, const vb::Variant& value);

// quoted(value) and literal(column, value) appended to `out`, without a text of their own;
// `out` is unchanged when they raise.
void appendQuoted(std::string& out, const vb::Variant& value);
void appendLiteral(std::string& out, const Column& column, const vb::Variant& value);

}  // namespace tessadeck::frame
