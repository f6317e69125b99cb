#pragma once
// basString: text helpers of the transfer engine, for address lines and category lists.
// Positions count characters (UTF-8 code points), 1-based.

#include <cstdint>
#include <string>
#include <string_view>

namespace basstring {

// Field `fieldNumber` (from 1) of `text`, of any length, the fields being the pieces between
// occurrences of `delimiter` (compared exactly). "" when the number is below 1, the text has fewer
// fields, or the delimiter is empty; two touching delimiters hold an empty field.
std::string GetDelimitedField(std::string_view text, std::string_view delimiter, std::int16_t fieldNumber);

// The position of the first character that is not a letter (shell::IsCharAlpha; a byte that
// is not UTF-8 is not a letter); 0 when every character is one or the text is empty.
std::int32_t FirstNonAlpha(std::string_view text);

}  // namespace basstring
