#pragma once

#include "companyfile/prng.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace companyfile {

// Decimal digits of `value`, left-padded with zeros to `width`.
// Every helper that draws from the generator draws in a fixed order (one draw per statement),
// because C++ fixes no evaluation order for the operands of +.

std::string zeroPadded(std::int64_t value, int width);
// An Australian-style landline "(0N) NNNN NNNN" or mobile "04NN NNN NNN" number.
std::string landline(Prng& prng);
std::string mobile(Prng& prng);
std::string hexStamp(Prng& prng);
// "<number> <street name> <street type>".
std::string streetLine(Prng& prng);
// The street part of an office address: "Level <n>, Suite <m>, <building>, <street line>", one line.
std::string officeStreet(Prng& prng);
// "<first name> <last name>".
std::string personName(Prng& prng);
// "<word> <trade> <suffix>".
std::string companyName(Prng& prng);
// "YYYY-MM-DD" with a day from 1 to 28.
std::string isoDate(Prng& prng, std::int64_t firstYear, std::int64_t lastYear);
// Lower-case ASCII letters and digits of `text`; other characters are dropped.
std::string slug(std::string_view text);
// `utf8` as Windows-1252 bytes, the code page of older company files; nothing when a
// character of it has no Windows-1252 byte.
std::optional<std::string> toWindows1252(std::string_view utf8);
// The long memo of the company file: exactly `length` ASCII characters, an apostrophe among
// the last 40.
std::string longNote(std::size_t length);

} // namespace companyfile
