// The contact store's Find filter parser. Input: a filter text, as Items.Find receives it.
// - It parses or raises the store's error for a bad filter (5) or an unknown property (438),
//   nothing else.
// - What it parses is written back in the plain form ([Name] = "value", a double quote in
//   the value doubled), and that text parses to the same property and value.
// - A parsed filter is the whole text: after blanks at its ends it begins with '[' and ends
//   with the value's closing '"'.

#include "contactstore/errors.hpp"
#include "contactstore/find_filter.hpp"
#include "contactstore/properties.hpp"
#include "fuzz_support.hpp"
#include "vb/error.hpp"

namespace {

using namespace contactstore;

std::string plainForm(const FindFilter& f) {
    std::string out = "[" + std::string(propertyInfo(f.property).name) + "] = \"";
    for (const char c : f.value) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

std::string_view withoutBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

void fuzz::run(std::string_view input) {
    FindFilter parsed;
    try {
        parsed = parseFindFilter(input);
    } catch (const vb::Error& e) {
        fuzz::require(e.number() == err::BadArgument || e.number() == err::UnknownProperty,
                      "a filter is refused with another error than 5 or 438");
        fuzz::require(e.source() == kErrorSource, "a filter is refused with another source than the store's");
        return;
    }
    const std::string_view trimmed = withoutBlanks(input);
    fuzz::require(trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == '"',
                  "a filter parses that is not bracketed name and quoted value");
    const std::string plain = plainForm(parsed);
    FindFilter again;
    try {
        again = parseFindFilter(plain);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s: %s\n", fuzz::printable(plain).c_str(), e.description().c_str());
        fuzz::require(false, "the plain form of a parsed filter is refused");
    }
    fuzz::require(again.property == parsed.property, "the plain form names another property");
    fuzz::require(again.value == parsed.value, "the plain form holds another value");
}
