/*
 * A contact's property values, read from its folder only on first access, or default values for an
 * item with no folder read. set checks UTF-8, brings numbers to canonical form and marks the
 * property as assigned; save hands the item to its folder.
 */
#include "contactstore/contact_item.hpp"

#include <charconv>

#include "contactstore/errors.hpp"
#include "contactstore/folder.hpp"
#include "vb/utf8.hpp"

namespace contactstore {

ContactItem::ContactItem() : values_(vcard::defaultValues()) {}

void ContactItem::load() const {
    if (!loaded_) folder_->load(*this);
}

const std::string& ContactItem::get(Property p) const { return values()[indexOf(p)]; }

const vcard::PropertyValues& ContactItem::values() const {
    load();
    return values_;
}

const std::string& ContactItem::uid() const {
    load();
    return document_.uid;
}

void ContactItem::set(Property p, std::string value) {
    const PropertyInfo& info = propertyInfo(p);
    // Non-UTF-8 text is refused before anything is loaded or changed.
    if (!vb::utf8::isValid(value)) fail(err::BadArgument, "The value for " + std::string(info.name) + " is not UTF-8 text");
    if (info.kind == PropertyKind::Number) {
        // A number is stored in canonical form: " 42 " becomes "42"; text that is not a 32-bit
        // whole number raises NotANumber.
        std::optional<std::string> number = vcard::canonicalNumber(value);
        if (!number) fail(err::NotANumber, std::string(info.name) + " must be a whole number, not \"" + value + "\"");
        value = std::move(*number);
    }
    // Loads first, so the value is set on top of what the folder holds.
    load();
    values_[indexOf(p)] = std::move(value);
    assigned_.set(indexOf(p));
}

const std::string& ContactItem::get(std::string_view name) const { return get(propertyNamed(name)); }

void ContactItem::set(std::string_view name, std::string value) { set(propertyNamed(name), std::move(value)); }

int32_t ContactItem::getNumber(Property p) const {
    const std::string& v = get(p);
    int32_t n = 0;
    // A value that does not parse leaves n at 0.
    std::from_chars(v.data(), v.data() + v.size(), n);
    return n;
}

void ContactItem::setNumber(Property p, int32_t value) { set(p, std::to_string(value)); }

void ContactItem::save() {
    // An item with no folder cannot be saved and raises NoFolder.
    if (!folder_) fail(err::NoFolder, "The contact item belongs to no folder and cannot be saved");
    folder_->save(*this);
}

}  // namespace contactstore
