#pragma once
// The optional "type" arguments of Folders.Add and Items.Add: the store has one kind of folder
// (contacts) and one kind of item (contact), so an argument is accepted only when it is omitted
// or names that kind.

#include <cstdint>
#include <string>

#include "contactstore/errors.hpp"
#include "vb/variant.hpp"

namespace contactstore::server {

// Raises err::BadArgument, naming `what`, unless `type` is omitted (Missing or Empty) or a
// number equal to `expected`.
inline void requireTypeArgument(const vb::Variant& type, int32_t expected, const std::string& what) {
    if (type.isMissing() || type.isEmpty()) return;
    if (vb::isNumeric(type) && type.toDouble() == expected) return;
    const std::string given = type.isObject() ? "an object" : "\"" + type.text() + "\"";
    fail(err::BadArgument, "Only " + what + " (" + std::to_string(expected) + ") can be added here, not " + given);
}

}  // namespace contactstore::server
