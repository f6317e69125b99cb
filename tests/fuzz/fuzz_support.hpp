#pragma once
// What every fuzz target shares. A target is one function, fuzz::run, fed one input at a time
// by libFuzzer (libfuzzer_entry.cpp) or by the test build (regression_main.cpp). It
// returns normally for every input the code under test handles as its contract says; a crash,
// a sanitizer report, an exception the contract does not allow or a broken property
// (fuzz::require) is a finding.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

void run(std::string_view input);

// Aborts with `what` when a property every input must keep does not hold, so that both
// drivers report it as a failure of the input at hand.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}

// `text` with every byte outside printable ASCII (and the backslash) written as \xNN, for
// reporting what a property compared.
inline std::string printable(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 0xf];
        }
    }
    return out;
}

// The first `count` - 1 lines of `input` (each without its '\n'), then the rest of it, which
// may hold further line breaks; fewer parts when the input has fewer lines. Lets one input
// carry a few short texts and one long one.
inline std::vector<std::string_view> splitLeadingLines(std::string_view input, size_t count) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t lf = input.find('\n');
        if (lf == std::string_view::npos) break;
        parts.push_back(input.substr(0, lf));
        input.remove_prefix(lf + 1);
    }
    parts.push_back(input);
    return parts;
}

}  // namespace fuzz
