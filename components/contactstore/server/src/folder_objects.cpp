// MAPIFolder and Folders: a folder's name, its items and its sub-folders.

#include "folder_objects.hpp"

#include <utility>
#include <vector>

#include "com/object.hpp"
#include "contactstore/errors.hpp"
#include "items_object.hpp"
#include "type_argument.hpp"
#include "vb/strings.hpp"

namespace contactstore::server {
namespace {

class FoldersObject final : public com::Object<FoldersObject, outlook::_Folders> {
public:
    explicit FoldersObject(std::shared_ptr<Folder> parent) : parent_(std::move(parent)) {}

    // By name (as Folder::folder finds it) or by 1-based position in name order.
    com::ComPtr<outlook::_MAPIFolder> get_Item(const vb::Variant& index) override {
        // A string index is always taken as a name, so "2" names a folder called 2; any other
        // value is converted to a Long and read as a position. With sub-folders A, B and C,
        // position 2 reads names[1] and opens "B".
        if (index.isString()) return makeFolderObject(parent_->folder(index.str()));
        const int32_t position = index.toLong();
        const std::vector<std::string> names = parent_->folderNames();
        // Zero, negative or past-the-end positions raise the same FolderNotFound error as a
        // missing name.
        if (position < 1 || static_cast<std::size_t>(position) > names.size()) {
            fail(err::FolderNotFound, "There is no folder number " + std::to_string(position) + " in \"" +
                                          parent_->name() + "\"");
        }
        return makeFolderObject(parent_->folder(names[static_cast<std::size_t>(position) - 1]));
    }

    com::ComPtr<outlook::_MAPIFolder> Add(const std::string& name, vb::Variant type) override {
        // The type argument is checked against the contacts folder number before anything is
        // added.
        requireTypeArgument(type, outlook::olFolderContacts, "contacts folders");
        return makeFolderObject(parent_->addFolder(name));
    }

    int32_t get_Count() override { return static_cast<int32_t>(parent_->folderNames().size()); }

    // The list is built once, when NewEnum is read, with one new MAPIFolder object per name in
    // name order.
    com::ComPtr<com::IEnumVariant> get_NewEnum() override {
        std::vector<vb::Variant> folders;
        for (const std::string& name : parent_->folderNames()) {
            com::ComPtr<outlook::_MAPIFolder> folder = makeFolderObject(parent_->folder(name));
            folders.emplace_back(static_cast<com::IDispatch*>(folder.get()));
        }
        return com::make<com::SnapshotEnum>(std::move(folders))->self();
    }

private:
    std::shared_ptr<Folder> parent_;
};

class MAPIFolderObject final : public com::Object<MAPIFolderObject, outlook::_MAPIFolder> {
public:
    explicit MAPIFolderObject(std::shared_ptr<Folder> folder) : folder_(std::move(folder)) {}

    std::string get_Name() override { return folder_->name(); }
    void Flush() override { folder_->flush(); }
    // Entries are joined by newlines with no leading or trailing one. Two skipped files give "a:
    // r1\nb: r2"; none gives "".
    std::string get_SkippedFiles() override {
        std::string lines;
        for (const SkippedFile& f : folder_->book().skippedFiles()) {
            if (!lines.empty()) lines += '\n';
            lines.append(f.path.string()).append(": ").append(f.reason);
        }
        return lines;
    }
    std::string get_Notices() override { return vb::Join(folder_->book().notices(), "\n"); }
    // Each read makes a new Items object with its own saved set and Find state. Releasing it
    // flushes the folder quietly.
    com::ComPtr<outlook::_Items> get_Items() override { return makeItemsObject(folder_); }
    // The Folders object shares this folder, so the folder stays alive while either object is
    // held.
    com::ComPtr<outlook::_Folders> get_Folders() override { return com::make<FoldersObject>(folder_)->self(); }

private:
    std::shared_ptr<Folder> folder_;
};

}  // namespace

com::ComPtr<outlook::_MAPIFolder> makeFolderObject(std::shared_ptr<Folder> folder) {
    return com::make<MAPIFolderObject>(std::move(folder))->self();
}

}  // namespace contactstore::server
