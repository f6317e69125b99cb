#include "contactstore/find_filter.hpp"

#include "contactstore/errors.hpp"

namespace contactstore {
namespace {

void skipBlanks(std::string_view text, std::size_t& i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
}

[[noreturn]] void badFilter(std::string_view filter, const std::string& why) {
    fail(err::BadArgument, "Cannot parse the filter '" + std::string(filter) + "': " + why);
}

}  // namespace

FindFilter parseFindFilter(std::string_view filter) {
    std::size_t i = 0;
    skipBlanks(filter, i);
    if (i == filter.size() || filter[i] != '[') badFilter(filter, "expected '[' before the property name");
    const std::size_t close = filter.find(']', i + 1);
    if (close == std::string_view::npos) badFilter(filter, "expected ']' after the property name");
    const Property property = propertyNamed(filter.substr(i + 1, close - i - 1));
    i = close + 1;
    skipBlanks(filter, i);
    if (i == filter.size() || filter[i] != '=') badFilter(filter, "expected '=' after the property name");
    ++i;
    skipBlanks(filter, i);
    if (i == filter.size() || filter[i] != '"') badFilter(filter, "expected the value in double quotes");
    std::string value;
    for (++i;; ++i) {
        if (i == filter.size()) badFilter(filter, "the value has no closing double quote");
        if (filter[i] != '"') {
            value += filter[i];
        } else if (i + 1 < filter.size() && filter[i + 1] == '"') {
            value += '"';
            ++i;
        } else {
            break;
        }
    }
    ++i;
    skipBlanks(filter, i);
    if (i != filter.size()) badFilter(filter, "unexpected text after the value");
    return {property, std::move(value)};
}

}  // namespace contactstore
