#pragma once
// The automation object of a folder's item collection.

#include <memory>

#include "contactstore/folder.hpp"
#include "outlook/object_model.hpp"

namespace contactstore::server {

// The Items of `folder`; the object keeps the folder alive.
com::ComPtr<outlook::_Items> makeItemsObject(std::shared_ptr<Folder> folder);

}  // namespace contactstore::server
