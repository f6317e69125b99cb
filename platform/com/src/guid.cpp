/*
 * Formats a GUID as upper-case hex text in braces, grouped 8-4-4-4 from data1, data2, data3 and
 * data4's first two bytes, with data4's remaining bytes after the last dash.
 */
#include "com/guid.hpp"

namespace com {

namespace {

// Writes `digits` upper-case hex digits of `value`, most significant first.
char* putHex(char* at, uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Fills from the right so the lowest nibble lands last: 0x1A with 4 digits gives 001A.
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = kHex[value & 0xF];
        value >>= 4;
    }
    return at + digits;
}

}  // namespace

void GUID::appendTo(std::string& out) const {
    char buf[kTextSize];
    char* at = buf;
    *at++ = '{';
    at = putHex(at, data1, 8);
    *at++ = '-';
    at = putHex(at, data2, 4);
    *at++ = '-';
    at = putHex(at, data3, 4);
    *at++ = '-';
    at = putHex(at, data4[0], 2);
    at = putHex(at, data4[1], 2);
    *at++ = '-';
    for (size_t i = 2; i < data4.size(); ++i) at = putHex(at, data4[i], 2);
    *at++ = '}';
    out.append(buf, static_cast<size_t>(at - buf));
}

std::string GUID::toString() const {
    std::string out;
    // Reserving kTextSize lets appendTo's single append fit without regrowth.
    out.reserve(kTextSize);
    appendTo(out);
    return out;
}

}  // namespace com
