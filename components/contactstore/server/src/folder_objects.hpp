#pragma once
// The automation objects of a contacts folder and of its sub-folder collection.

#include <memory>

#include "contactstore/folder.hpp"
#include "outlook/object_model.hpp"

namespace contactstore::server {

// The MAPIFolder over `folder`; the object keeps the folder alive.
com::ComPtr<outlook::_MAPIFolder> makeFolderObject(std::shared_ptr<Folder> folder);

}  // namespace contactstore::server
