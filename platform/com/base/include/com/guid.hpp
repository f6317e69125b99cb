#pragma once
// GUIDs in the registry form "{8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}". Parsing is constexpr so
// interface and class identities are compile-time constants written once, as text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com {

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    constexpr bool operator==(const GUID&) const = default;
    constexpr auto operator<=>(const GUID&) const = default;

    // Upper-case, braced registry form.
    std::string toString() const;
    static constexpr size_t kTextSize = 38;  // the braced form's length

    // Accepts the braced or bare form in either letter case; nullopt when malformed.
    static constexpr std::optional<GUID> parse(std::string_view text) noexcept;
};

namespace detail {
constexpr int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace detail

constexpr std::optional<GUID> GUID::parse(std::string_view t) noexcept {
    if (t.size() == 38) {
        if (t.front() != '{' || t.back() != '}') return std::nullopt;
        t = t.substr(1, 36);
    }
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return std::nullopt;
    uint8_t bytes[16] = {};
    size_t b = 0;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '-') {
            ++i;
            continue;
        }
        const int hi = detail::hexValue(t[i]);
        const int lo = detail::hexValue(t[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    GUID g;
    g.data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (size_t i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
    return g;
}

namespace detail {
// Writes `digits` upper-case hex digits of `value`, most significant first.
inline char* putHex(char* at, uint32_t value, int digits) noexcept {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = kHex[value & 0xF];
        value >>= 4;
    }
    return at + digits;
}
}  // namespace detail

inline std::string GUID::toString() const {
    char buf[kTextSize];
    char* at = buf;
    *at++ = '{';
    at = detail::putHex(at, data1, 8);
    *at++ = '-';
    at = detail::putHex(at, data2, 4);
    *at++ = '-';
    at = detail::putHex(at, data3, 4);
    *at++ = '-';
    at = detail::putHex(at, data4[0], 2);
    at = detail::putHex(at, data4[1], 2);
    *at++ = '-';
    for (size_t i = 2; i < data4.size(); ++i) at = detail::putHex(at, data4[i], 2);
    *at++ = '}';
    return std::string(buf, static_cast<size_t>(at - buf));
}

// A GUID constant from text; malformed text fails to compile when used in a constant.
consteval GUID guid(std::string_view text) {
    auto g = GUID::parse(text);
    if (!g) throw "malformed GUID";
    return *g;
}

}  // namespace com
