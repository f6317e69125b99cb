/*
 * Packs fields by escaping every separator and escape character inside a value, and reads one
 * field back by counting only unescaped separators, so a packed field reads back exactly.
 */
#include "transfer/packed_fields.hpp"

namespace transfer::packed {

std::string pack(std::initializer_list<std::string_view> fields) {
    std::string out;
    bool first = true;
    for (const std::string_view value : fields) {
        if (!first) out += kSeparator;
        first = false;
        for (const char c : value) {
            if (c == kSeparator || c == kEscape) out += kEscape;
            out += c;
        }
    }
    return out;
}

std::string field(std::string_view packed, std::size_t number) {
    std::string out;
    std::size_t current = 1;
    // The loop stops once past the wanted field; number 0 never matches, giving empty.
    for (std::size_t i = 0; i < packed.size() && current <= number; ++i) {
        char c = packed[i];
        if (c == kSeparator) {
            ++current;
            continue;
        }
        // A trailing escape has no next character, so it stays itself.
        if (c == kEscape && i + 1 < packed.size()) c = packed[++i];
        if (current == number) out += c;
    }
    return out;
}

}  // namespace transfer::packed
