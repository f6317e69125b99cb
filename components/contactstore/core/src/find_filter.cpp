/*
 * Parses a filter of the form [Property] = "value", with blanks allowed around each part, into a
 * property and a value. Malformed text raises BadArgument quoting the filter and the reason.
 */
#include "contactstore/find_filter.hpp"

#include "contactstore/errors.hpp"
#include "vb/ascii.hpp"

namespace contactstore {
namespace {

[[noreturn]] void badFilter(std::string_view filter, const std::string& why) {
    fail(err::BadArgument, "Cannot parse the filter '" + std::string(filter) + "': " + why);
}

}  // namespace

FindFilter parseFindFilter(std::string_view filter) {
    std::string_view rest = vb::ascii::trimBlanks(filter);
    if (!rest.starts_with('[')) badFilter(filter, "expected '[' before the property name");
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) badFilter(filter, "expected ']' after the property name");
    // The text between the brackets is passed on untrimmed, and propertyNamed decides whether it
    // names a property.
    const Property property = propertyNamed(rest.substr(1, close - 1));
    rest = vb::ascii::trimBlanks(rest.substr(close + 1));
    if (!rest.starts_with('=')) badFilter(filter, "expected '=' after the property name");
    rest = vb::ascii::trimBlanks(rest.substr(1));
    if (!rest.starts_with('"')) badFilter(filter, "expected the value in double quotes");
    std::string value;
    std::size_t i = 1;
    // A doubled quote stands for one quote, so "a""b" gives a"b. The first lone quote ends the
    // value.
    for (;; ++i) {
        if (i == rest.size()) badFilter(filter, "the value has no closing double quote");
        if (rest[i] != '"') {
            value += rest[i];
        } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
            value += '"';
            ++i;
        } else {
            break;
        }
    }
    // Only the closing quote may end the trimmed text; trailing blanks were already trimmed away.
    if (i + 1 != rest.size()) badFilter(filter, "unexpected text after the value");
    return {property, std::move(value)};
}

}  // namespace contactstore
