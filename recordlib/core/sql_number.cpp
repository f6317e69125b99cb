#include "sql_number.hpp"

#include <algorithm>
#include <cstdint>

#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/variant.hpp"

namespace tessadeck::frame {

namespace {

// The powers of ten a first significant digit may stand at: a double's range, subnormals
// included. They also bound the length of what an exponent expands to.
constexpr int64_t kHighestPower = 308;
constexpr int64_t kLowestPower = -324;
// Exponent digits beyond this only push a number further out of range.
constexpr int64_t kExponentCeiling = 1'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// <sign><whole or 0>[.<fraction>]: the number as given, without an exponent.
std::string plain(std::string_view sign, std::string_view whole, std::string_view fraction) {
    std::string out(sign);
    out += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

}  // namespace

std::string exactNumberText(std::string_view text) {
    if (!vb::isNumericText(text)) vb::RaiseError(vb::err::TypeMismatch, vb::kRuntimeSource, "Type Mismatch");
    // From here the text is known to be: blanks, [sign], digits[.digits] (a digit on at least
    // one side), [E|D [sign] digits], blanks.
    size_t i = 0;
    size_t end = text.size();
    while (vb::ascii::isBlank(text[i])) ++i;
    while (vb::ascii::isBlank(text[end - 1])) --end;
    std::string_view sign;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-') sign = "-";
        ++i;
    }
    size_t from = i;
    while (i < end && isDigit(text[i])) ++i;
    const std::string_view whole = text.substr(from, i - from);
    std::string_view fraction;
    if (i < end && text[i] == '.') {
        from = ++i;
        while (i < end && isDigit(text[i])) ++i;
        fraction = text.substr(from, i - from);
    }
    if (i == end) return plain(sign, whole, fraction);

    ++i;  // the exponent's letter
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    int64_t exponent = 0;
    for (; i < end; ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCeiling);
    if (negative) exponent = -exponent;

    const std::string digits = std::string(whole) + std::string(fraction);
    const size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos) return plain(sign, whole, fraction);  // zero, whatever the exponent

    // Where the decimal point falls among `digits` once the exponent is worked in.
    const int64_t point = static_cast<int64_t>(whole.size()) + exponent;
    const int64_t power = point - 1 - static_cast<int64_t>(firstSignificant);
    if (power > kHighestPower || power < kLowestPower) vb::RaiseError(vb::err::Overflow, vb::kRuntimeSource, "Overflow");

    std::string out(sign);
    const auto count = static_cast<int64_t>(digits.size());
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
        return out;
    }
    // The whole part starts at its first significant digit: zeros the shift moved in front of
    // it ("0.01E3" -> 10) say nothing.
    const size_t wholeDigits = static_cast<size_t>(std::min(point, count));
    const size_t skip = std::min(firstSignificant, wholeDigits);
    if (skip == wholeDigits) out += '0';
    else out.append(digits, skip, wholeDigits - skip);
    if (point >= count) {
        out.append(static_cast<size_t>(point - count), '0');
    } else {
        out += '.';
        out.append(digits, wholeDigits);
    }
    return out;
}

}  // namespace tessadeck::frame
