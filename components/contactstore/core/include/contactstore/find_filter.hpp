#pragma once
// Filters for Folder::find: `[Property] = "value"`, the property name in brackets (letter case ignored), blanks allowed
// around '=' and at both ends, a double quote inside the value written as two.

#include <string>
#include <string_view>

#include "contactstore/properties.hpp"

namespace contactstore {

struct FindFilter {
    Property property;
    std::string value;
};

// Raises err::BadArgument for a filter of another form, and err::UnknownProperty for an unknown property name.
FindFilter parseFindFilter(std::string_view filter);

}  // namespace contactstore
