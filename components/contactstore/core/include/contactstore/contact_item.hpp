#pragma once
// One contact item: a bag of the properties in properties.hpp, read and written by name.
// An item made by Folder::addItem belongs to that folder but is not in it until saved;
// an item returned by Folder::find is a stored item and saving it rewrites its file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "contactstore/properties.hpp"
#include "contactstore/vcard_card.hpp"

namespace contactstore {

class Folder;

class ContactItem {
public:
    // A detached item (no folder): values can be set and read, but it cannot be saved.
    ContactItem();

    // A property never set reads "" ("0" for SelectedMailingAddress).
    const std::string& get(Property p) const;
    // Raises err::BadArgument for text that is not UTF-8, err::NotANumber for a numeric
    // property given text that is not a whole number (blanks around it are allowed).
    void set(Property p, std::string value);

    // By name, letter case ignored; an unknown name raises err::UnknownProperty.
    const std::string& get(std::string_view name) const;
    void set(std::string_view name, std::string value);

    int32_t getNumber(Property p) const;
    void setNumber(Property p, int32_t value);

    const vcard::PropertyValues& values() const { return values_; }

    // The vCard UID; "" until the item is first saved.
    const std::string& uid() const { return document_.uid; }
    // The item's file name inside its folder ("<UID>.vcf"); "" until first saved.
    const std::string& fileName() const { return fileName_; }
    bool isSaved() const { return !fileName_.empty(); }

    // Writes the item into its folder (see Folder::save); err::NoFolder for a detached item.
    void save();

private:
    friend class Folder;

    vcard::PropertyValues values_;
    vcard::CardDocument document_;  // the card as last read or written
    std::shared_ptr<Folder> folder_;
    std::string fileName_;
};

}  // namespace contactstore
