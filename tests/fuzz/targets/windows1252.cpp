// The company file's text check: a value is taken as UTF-8 when it is valid UTF-8 and as
// Windows-1252 otherwise. Input: the value's bytes. Whatever they are, the result is valid
// UTF-8; valid UTF-8 comes back unchanged; anything else is read byte by byte, every byte one
// character (ASCII as itself), so the text converts back to exactly the bytes it came from.

#include <array>
#include <map>

#include "fuzz_support.hpp"
#include "vb/utf8.hpp"
#include "windows1252.hpp"

namespace {

// Each byte's character, decoded on its own, and the way back from it.
struct SingleBytes {
    std::array<std::string, 256> character;
    std::map<std::string, unsigned char> byteOf;
    SingleBytes() {
        for (int b = 0; b < 256; ++b) {
            character[static_cast<size_t>(b)] = dao::windows1252ToUtf8(std::string(1, static_cast<char>(b)));
            byteOf[character[static_cast<size_t>(b)]] = static_cast<unsigned char>(b);
        }
    }
};

const SingleBytes& singleBytes() {
    static const SingleBytes table;
    return table;
}

}  // namespace

void fuzz::run(std::string_view input) {
    const SingleBytes& bytes = singleBytes();
    fuzz::require(bytes.byteOf.size() == 256, "two bytes decode to one character");

    const std::string decoded = dao::windows1252ToUtf8(input);
    fuzz::require(vb::utf8::isValid(decoded), "Windows-1252 text decoded to invalid UTF-8");
    // Byte by byte: each character of the result is its byte's own, ASCII unchanged.
    std::string back;
    size_t at = 0;
    for (const char c : input) {
        const std::string& expected = bytes.character[static_cast<unsigned char>(c)];
        fuzz::require(decoded.compare(at, expected.size(), expected) == 0, "a byte decoded otherwise in context");
        fuzz::require(static_cast<unsigned char>(c) >= 0x80 || expected == std::string(1, c), "an ASCII byte changed");
        back += static_cast<char>(bytes.byteOf.at(expected));
        at += expected.size();
    }
    fuzz::require(at == decoded.size(), "the decoded text holds more than the bytes' characters");
    fuzz::require(back == input, "the decoded text does not convert back to its bytes");

    const std::string checked = dao::utf8OrWindows1252(std::string(input));
    fuzz::require(vb::utf8::isValid(checked), "the text check gave invalid UTF-8");
    if (vb::utf8::isValid(input)) {
        fuzz::require(checked == input, "valid UTF-8 did not pass unchanged");
    } else {
        fuzz::require(checked == decoded, "text that is no UTF-8 was not read as Windows-1252");
    }
}
