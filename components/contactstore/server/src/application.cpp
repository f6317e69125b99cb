#include "application.hpp"

#include "contactstore/errors.hpp"
#include "contactstore/folder.hpp"
#include "vb/ascii.hpp"
#include "folder_objects.hpp"

namespace contactstore::server {
namespace {

class NameSpaceObject final : public com::Object<NameSpaceObject, outlook::_NameSpace> {
public:
    // Opened, and created when missing, on each call: the store keeps one folder object per directory, so every
    // caller shares one index. It has no other default folder.
    com::ComPtr<outlook::_MAPIFolder> GetDefaultFolder(int32_t folderType) override {
        if (folderType != outlook::olFolderContacts) {
            fail(err::BadArgument, "Only the default contacts folder (" + std::to_string(outlook::olFolderContacts) +
                                       ") is available, not folder " + std::to_string(folderType));
        }
        return makeFolderObject(Folder::openDefault());
    }
};

}  // namespace

com::ComPtr<outlook::_NameSpace> ApplicationObject::GetNamespace(const std::string& type) {
    if (!vb::ascii::equalsIgnoringCase(type, outlook::kNamespaceType)) {
        fail(err::BadArgument, "Only the \"" + std::string(outlook::kNamespaceType) + "\" namespace is available, not \"" +
                                   type + "\"");
    }
    return com::make<NameSpaceObject>()->self();
}

}  // namespace contactstore::server
