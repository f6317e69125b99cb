#pragma once
// The automation object of one contact item.

#include "com/typeinfo.hpp"
#include "contactstore/contact_item.hpp"
#include "outlook/object_model.hpp"

namespace contactstore::server {

// Wraps `item` (which keeps its folder alive) as a ContactItem object.
com::ComPtr<outlook::_ContactItem> makeContactItemObject(ContactItem item);
// The same for a new, unsaved item of `folder` (Folder::addItem).
com::ComPtr<outlook::_ContactItem> makeNewContactItemObject(Folder& folder);

// The ContactItem's type description: Save and EntryID, then a get and a let accessor for
// every property of the store's property table, in table order.
const com::InterfaceInfo& contactItemTypeInfo();

}  // namespace contactstore::server
