#pragma once
// One contact item: a bag of the properties in properties.hpp, read and written by name. An item made by
// Folder::addItem belongs to that folder but is not in it until saved; an item returned by Folder::find is a stored
// item and saving it rewrites its file.
//
// An item Find returns may not be read yet: its file name (EntryID) is known from the folder's index, and its card is
// read from the file when anything else of it is first asked for. A file that is gone by then (and not found again
// under another name by its UID) raises err::FileAccess at that first use; one that is no card at that moment (another
// program is rewriting it, or spoiled it) is still the item's: the item then knows its UID and nothing else, and its
// save is applied to the file as it is when the save is put in place (folder.hpp).

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contactstore/properties.hpp"
#include "contactstore/vcard_card.hpp"
#include "files/read_file.hpp"

namespace contactstore {

class Folder;

// Which properties were assigned, one bit each.
using PropertySet = std::bitset<kPropertyCount>;

class ContactItem {
public:
    // A detached item (no folder): values can be set and read, but it cannot be saved.
    ContactItem();

    // A property never set reads "" ("0" for SelectedMailingAddress).
    const std::string& get(Property p) const;
    // Raises err::BadArgument for text that is not UTF-8, err::NotANumber for a numeric property given text that is not
    // a whole number (blanks around it are allowed).
    void set(Property p, std::string value);

    // By name, letter case ignored; an unknown name raises err::UnknownProperty.
    const std::string& get(std::string_view name) const;
    void set(std::string_view name, std::string value);

    int32_t getNumber(Property p) const;
    void setNumber(Property p, int32_t value);

    const vcard::PropertyValues& values() const;

    // The vCard UID; "" until the item is first saved.
    const std::string& uid() const;
    // The item's file name inside its folder ("<UID>.vcf"); "" until first saved. Known unread.
    const std::string& fileName() const { return fileName_; }
    bool isSaved() const { return !fileName_.empty(); }

    // Writes the item into its folder (see Folder::save); err::NoFolder for a detached item.
    void save();

    // The properties set since the item was read (or made).
    const PropertySet& assignedProperties() const { return assigned_; }

private:
    friend class Folder;

    // The file as this item last read or wrote it, which a save compares with (Folder::save). For this item's own save,
    // not yet in place, no stamp is known (all zero).
    using Base = files::TextAsRead;

    // Reads the card of an item Find returned unread; raises err::FileAccess.
    void load() const;

    mutable vcard::PropertyValues values_;
    mutable vcard::CardDocument document_;  // the card as last read or written
    mutable std::optional<Base> base_;      // none for a new item
    mutable bool loaded_ = true;
    PropertySet assigned_;                  // assigned since the item was read
    std::shared_ptr<Folder> folder_;
    mutable std::string fileName_;  // follows the file to a new name when another program renamed it before the first read
};

}  // namespace contactstore
