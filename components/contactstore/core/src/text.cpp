/*
 * Checks and case-folds UTF-8 text. isValidUtf8 and foldCase both step over ASCII runs and decode
 * each other sequence with sequenceLength. foldCase then lowers what it decodes with a small table
 * of Latin, Greek and Cyrillic mappings, re-encodes it with appendUtf8, and copies bytes that do
 * not decode as they are.
 */
#include "contactstore/text.hpp"

#include "vb/utf8.hpp"


namespace contactstore {
namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
std::size_t sequenceLength(std::string_view s, std::size_t i, char32_t& cp) {
    // Bytes are read as unsigned so the masks below compare against 0x80 and up rather than
    // against negative chars.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not well formed.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF
    // that F5 to F7 leads can reach, and surrogates; for C3 A9, cp is (0x03 << 6) | 0x29 = 0xE9,
    // which passes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Lowercases by simple one-to-one mappings; a code point outside the listed ranges comes back
// unchanged.
char32_t lowerCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    // Latin-1 capitals C0 to DE sit 32 below their lower forms; D7, the multiplication sign, has
    // no lower form.
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
    if (c == 0x130) return 'i';
    // In these Latin Extended-A stretches capitals and lower forms alternate, the capital on the
    // even or the odd code point as each range says; 0x141 is odd within 0x139 to 0x148, so it
    // becomes 0x142.
    if (c >= 0x100 && c <= 0x137) return (c % 2 == 0) ? c + 1 : c;
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    // Final sigma folds to ordinary sigma, so a word written with either folds the same.
    if (c == 0x3C2) return 0x3C3;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Expects a code point that sequenceLength accepted and lowerCodePoint mapped, so no surrogate or
// value past U+10FFFF arrives here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}


}  // namespace

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        i += vb::utf8::asciiRun(s, i);
        // Empty text, or text that is all ASCII, is valid.
        if (i == s.size()) break;
        char32_t cp;
        const std::size_t len = sequenceLength(s, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string foldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // ASCII folds byte by byte.
        for (const std::size_t end = i + vb::utf8::asciiRun(s, i); i < end; ++i) {
            const char c = s[i];
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (i == s.size()) break;
        char32_t cp;
        const std::size_t len = sequenceLength(s, i, cp);
        // A byte that starts no well-formed sequence is copied alone, and decoding resumes at the
        // next byte.
        if (len == 0) {
            out += s[i++];
            continue;
        }
        appendUtf8(out, lowerCodePoint(cp));
        i += len;
    }
    return out;
}

// Only a to z change, so the bytes of multibyte UTF-8 sequences are left intact.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Texts of different byte lengths never compare equal, and bytes outside ASCII letters must
    // match exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace contactstore
