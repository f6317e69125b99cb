#pragma once
// The automation object of one contact item.

#include <memory>
#include <string>
#include <unordered_set>

#include "com/typeinfo.hpp"
#include "contactstore/contact_item.hpp"
#include "outlook/object_model.hpp"

namespace contactstore::server {

// The file names of the items saved through the ContactItem objects of one Items object.
using SavedFiles = std::unordered_set<std::string>;

// Wraps `item` (which keeps its folder alive) as a ContactItem object; each save of it is
// recorded in `saved` when given.
com::ComPtr<outlook::_ContactItem> makeContactItemObject(ContactItem item, std::shared_ptr<SavedFiles> saved);
// The same for a new, unsaved item of `folder` (Folder::addItem).
com::ComPtr<outlook::_ContactItem> makeNewContactItemObject(Folder& folder, std::shared_ptr<SavedFiles> saved);

// The ContactItem's type description: Save and EntryID, then a get and a let accessor for
// every property of the store's property table, in table order.
const com::InterfaceInfo& contactItemTypeInfo();

}  // namespace contactstore::server
