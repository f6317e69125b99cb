#pragma once
// A folder's index (item_index.hpp) kept to what is on disk: built at its first use from a listing that names one
// moment's entries, every item file read once (StoredFiles); a file added since (a sync tool's new or renamed contact)
// is picked up when one the index knows is gone, and a card's UID finds the file another program renamed it to. A file
// whose card cannot be told (undecided, StoredFiles) is not indexed. The index holds no name that no file has, but for
// the saves of the folder's batch, which the folder indexes as it makes them and takes out again (reindexFromDisk) when
// they are not put in place.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contactstore/item_index.hpp"
#include "contactstore/stored_files.hpp"

namespace contactstore {

class FolderIndex {
public:
    // Over `files` (which outlives this); `saving(name)`: a save of the folder's own is pending or being put in place
    // at that name, so no file found there is another program's.
    FolderIndex(StoredFiles& files, std::function<bool(const std::string&)> saving);

    ItemIndex& items() { return index_; }
    // Reads the folder, the first time only.
    void ensureLoaded();
    bool loaded() const { return loaded_; }
    // Forgets what was read: the next use reads the folder anew, as at the start of a transfer.
    void forget();
    // Indexes the item files added since the folder was read: true when there were any. Sets `missed` when one was gone
    // again by its read.
    bool pickUpNewFiles(bool* missed = nullptr);
    // The file added meanwhile that now holds the card of UID `uid`, once `formerName` (gone).
    std::optional<std::string> renamedFile(const std::string& uid, const std::string& formerName);
    // The entry of `fileName` as it stands on disk.
    void reindexFromDisk(const std::string& fileName);

private:
    // Reads and indexes `fileNames`, with one wait for all caught mid-rewrite; true when one was gone by its read. One
    // still being written once given its time is undecided.
    bool indexFiles(std::vector<std::string> fileNames);

    StoredFiles& files_;
    std::function<bool(const std::string&)> saving_;
    bool loaded_ = false;
    ItemIndex index_;
};

}  // namespace contactstore
