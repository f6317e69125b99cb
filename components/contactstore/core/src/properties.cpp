/*
 * Builds the static tables for every contact property and vCard field, once each, from the X-macro
 * lists, and looks properties up by id or name.
 */
#include "contactstore/properties.hpp"

#include <string>

#include "contactstore/errors.hpp"
#include "vb/ascii.hpp"

namespace contactstore {
namespace {

// Owns the private names the table's string_views point at.
const std::array<std::string, kPropertyCount>& privateNames() {
    // Each name is a fixed prefix plus the property name in upper case; as a function-local static
    // it outlives every string_view in allProperties.
    static const std::array<std::string, kPropertyCount> names = {
#define CONTACTSTORE_PRIVATE_NAME(name, kind, field, part, indexed) "X-TESSALINE-" + vb::ascii::toUpper(#name),
        CONTACTSTORE_CONTACT_PROPERTIES(CONTACTSTORE_PRIVATE_NAME)
#undef CONTACTSTORE_PRIVATE_NAME
    };
    return names;
}

}  // namespace

const std::array<PropertyInfo, kPropertyCount>& allProperties() {
    // Calling privateNames inside this initializer constructs the names before any row refers to
    // them.
    static const std::array<PropertyInfo, kPropertyCount> table = {{
#define CONTACTSTORE_PROPERTY_ROW(name, kind, field, part, indexed)                                        \
    {Property::name, #name, privateNames()[indexOf(Property::name)], PropertyKind::kind, VCardField::field, part, \
     indexed},
        CONTACTSTORE_CONTACT_PROPERTIES(CONTACTSTORE_PROPERTY_ROW)
#undef CONTACTSTORE_PROPERTY_ROW
    }};
    return table;
}

const PropertyInfo& propertyInfo(Property p) { return allProperties()[indexOf(p)]; }

const VCardFieldInfo& fieldInfo(VCardField f) {
    // The last member is true only for the FN and N fields.
    static const std::array<VCardFieldInfo, kVCardFieldCount> table = {{
#define CONTACTSTORE_FIELD_ROW(id, name, params, shape, parts) \
    {VCardField::id, name, params, FieldShape::shape, parts,   \
     VCardField::id == VCardField::FN || VCardField::id == VCardField::N},
        CONTACTSTORE_VCARD_FIELDS(CONTACTSTORE_FIELD_ROW)
#undef CONTACTSTORE_FIELD_ROW
    }};
    // at throws std::out_of_range for a value outside the table instead of reading past it.
    return table.at(static_cast<std::size_t>(f));
}

Property propertyNamed(std::string_view name) {
    for (const PropertyInfo& info : allProperties()) {
        // ASCII case is ignored; a name matching no row ends in fail with UnknownProperty.
        if (vb::ascii::equalsIgnoringCase(info.name, name)) return info.id;
    }
    fail(err::UnknownProperty, "Contact items have no property \"" + std::string(name) + "\"");
}

}  // namespace contactstore
