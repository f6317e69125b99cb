/*
 * Holds two text helpers: one cuts out a numbered field by searching bytes for the delimiter, the
 * other decodes UTF-8 one character at a time to find the first non-letter.
 */
#include "support/bas_string.hpp"

#include <limits>

#include "shell/char_class.hpp"
#include "vb/error.hpp"
#include "vb/utf8.hpp"

namespace basstring {

std::string GetDelimitedField(std::string_view text, std::string_view delimiter, std::int16_t fieldNumber) {
    if (fieldNumber < 1 || delimiter.empty()) return "";
    // Byte search on UTF-8 finds whole characters only, so fields never split one.
    size_t start = 0;
    for (std::int16_t k = 1;; ++k) {
        const size_t found = text.find(delimiter, start);
        // No delimiter is left, so the rest of the text is the last field; for example, "a,b" with
        // "," gives "b" for field 2 and "" for field 3.
        if (found == std::string_view::npos) return k == fieldNumber ? std::string(text.substr(start)) : "";
        if (k == fieldNumber) return std::string(text.substr(start, found - start));
        start = found + delimiter.size();
    }
}

std::int32_t FirstNonAlpha(std::string_view text) {
    std::int64_t position = 0;
    for (size_t i = 0; i < text.size();) {
        ++position;
        const std::optional<char32_t> c = vb::utf8::decode(text, i);
        if (!c || !shell::IsCharAlpha(*c)) {
            // position counts code points, not bytes, and is checked in 64 bits before narrowing,
            // so an oversized text raises Overflow instead of wrapping.
            if (position > std::numeric_limits<std::int32_t>::max()) vb::raise(vb::err::Overflow);
            return static_cast<std::int32_t>(position);
        }
    }
    return 0;
}

}  // namespace basstring
