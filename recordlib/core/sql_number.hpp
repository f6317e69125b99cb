#pragma once
// A numeric text as a bare SQL number, digit for digit. A text that passes the runtime's
// strict numeric test is written as the number it spells, never read into a double first, so
// neither a big integer nor a trailing zero is lost:
//
//   "12345678901234567890" -> 12345678901234567890      "0012.50" -> 0012.50
//   " +42 "  -> 42           ".5" -> 0.5     "-5." -> -5
//   "1.5E3"  -> 1500         "25D-3" -> 0.025           "1.50e1" -> 15.0     "0.01E3" -> 10
//
// Only what SQL cannot read, or could read as something else, is rewritten: the blanks around the
// number, a leading "+", a decimal point without digits on one side, and an exponent, worked into
// the digits (a number with an exponent is approximate in SQL). Every significant digit given is
// kept, trailing zeros included; leading zeros too, unless an exponent is worked in (the whole part
// then starts at its first significant digit). A zero with an exponent stays the zero it spells.

#include <string>
#include <string_view>

namespace tessadeck::frame {

// Raises 13 "Type Mismatch" for a text that fails the strict numeric test, and 6 "Overflow"
// for one whose exponent puts its first significant digit above 10^308 or below 10^-324
// (beyond what the runtime's numbers hold; written out it would be a text of any length).
std::string exactNumberText(std::string_view numericText);

}  // namespace tessadeck::frame
