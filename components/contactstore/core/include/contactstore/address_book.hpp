#pragma once
// An address book: a contacts folder and the sub-folders reached from it, which the store treats
// as one for durability and for transfers.
//
// Saves into its folders are batched here. Each save is written as a locked temporary beside its
// item file (Directory::writeTemporary) and is seen by every read of the folder at once; the
// batch is made durable together (one sync of the file system for a large batch), then put in
// place, then the folders are synced: nothing is renamed into place before it is on disk. A
// batch is flushed when it reaches batchFiles() items (by the save that fills it, which raises
// what failed), by flush(), and when a folder holding saves of it goes (quietly, as a release
// cannot raise). A batch whose sync fails is discarded, never put in place: the items keep what
// they held before, and the failure is raised. A large batch costs one sync of the whole file
// system, whatever its length, so a batch is as long as it may be: each save it holds holds a
// descriptor (its temporary's lock), and a batch takes at most half of the descriptors the
// process may open.
//
// A transfer holds the address book's lock (lockForTransfer): an flock on its folder, so that a
// second transfer into the same address book, from another process, stops at once. The lock
// lasts as long as this object, that is while any folder of the book is in use, and ends with
// the process.
//
// Like the rest of the store, address books and their folders are used by the program's one
// thread (README, "Threads"): nothing here locks against another thread.
//
// Test seam: while TESSALINE_CONTACTS_SYNC_ERROR is "EIO" or "ENOSPC", every flush fails as
// a sync failing with that error would.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "files/unique_fd.hpp"

namespace contactstore {

class Directory;
class Folder;

class AddressBook {
public:
    // The address book whose top folder is `root`.
    explicit AddressBook(const Directory& root);
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    // The saves a batch holds at most: half the descriptors this process could open when the
    // book was made (its soft limit), within kShortestBatch..kLongestBatch.
    std::size_t batchFiles() const { return batchFiles_; }
    static constexpr std::size_t kShortestBatch = 64;
    static constexpr std::size_t kLongestBatch = 8192;

    // Takes the lock a transfer holds; raises err::InUse, naming the address book's folder,
    // when another process holds it. Taking it again through this object does nothing.
    void lockForTransfer();

    // Makes every save into the address book's folders durable and puts it in place. Raises
    // err::FileAccess, naming the file and the cause, when the system cannot.
    void flush();

private:
    friend class Folder;

    void addFolder(const std::shared_ptr<Folder>& folder);
    // After a save that added `newFiles` pending files: true when the batch is full.
    bool notePending(std::size_t newFiles);
    // flush() of these folders only.
    void flushFolders(std::span<Folder* const> folders);

    files::UniqueFd lock_;  // the top folder, opened for the transfer lock alone
    std::filesystem::path path_;
    bool lockedForTransfer_ = false;
    std::vector<std::weak_ptr<Folder>> folders_;
    const std::size_t batchFiles_;
    std::size_t pendingFiles_ = 0;
};

}  // namespace contactstore
