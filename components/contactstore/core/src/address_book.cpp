#include "contactstore/address_book.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contactstore/directory.hpp"
#include "contactstore/errors.hpp"
#include "contactstore/folder.hpp"
#include "files/io_error.hpp"
#include "files/replace.hpp"

namespace contactstore {
namespace {

// The test seam: the error every flush is to fail with, or 0.
int injectedSyncError() {
    const char* value = std::getenv("TESSALINE_CONTACTS_SYNC_ERROR");
    if (!value) return 0;
    const std::string_view name = value;
    if (name == "EIO") return EIO;
    if (name == "ENOSPC") return ENOSPC;
    return 0;
}

// Half the descriptors the process may open, within the bounds.
std::size_t batchLength() {
    rlimit open{};
    const std::size_t half = ::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY
                                 ? static_cast<std::size_t>(open.rlim_cur / 2)
                                 : AddressBook::kLongestBatch;
    return std::clamp(half, AddressBook::kShortestBatch, AddressBook::kLongestBatch);
}

// What a discarded batch of `n` saves means for the user.
std::string notStored(std::size_t n) {
    if (n == 1) return "the item saved since the address book was last flushed is not stored";
    return "the " + std::to_string(n) + " items saved since the address book was last flushed are not stored";
}

}  // namespace

AddressBook::AddressBook(const Directory& root)
    : lock_(::openat(root.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(root.path()), batchFiles_(batchLength()) {
    if (!lock_) failIo("Could not open the address book", path_.string(), errno);
}

void AddressBook::lockForTransfer() {
    if (lockedForTransfer_) return;
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            fail(err::InUse, "The address book \"" + path_.string() + "\" is in use by another transfer");
        }
        failIo("Could not lock the address book", path_.string(), errno);
    }
    lockedForTransfer_ = true;
}

void AddressBook::addFolder(const std::shared_ptr<Folder>& folder) {
    std::erase_if(folders_, [](const std::weak_ptr<Folder>& f) { return f.expired(); });
    folders_.push_back(folder);
}

bool AddressBook::notePending(std::size_t newFiles) {
    pendingFiles_ += newFiles;
    return pendingFiles_ >= batchFiles_;
}

void AddressBook::flush() {
    std::vector<std::shared_ptr<Folder>> live;  // held until their batch is in place
    std::vector<Folder*> folders;
    for (const std::weak_ptr<Folder>& f : folders_) {
        if (std::shared_ptr<Folder> folder = f.lock()) {
            folders.push_back(folder.get());
            live.push_back(std::move(folder));
        }
    }
    flushFolders(folders);
}

void AddressBook::flushFolders(std::span<Folder* const> folders) {
    std::vector<const files::Temporary*> temporaries;
    std::vector<Folder*> changed;
    for (Folder* f : folders) {
        if (!f->hasPending()) continue;
        f->collectPending(temporaries);
        changed.push_back(f);
    }
    if (changed.empty()) return;
    pendingFiles_ -= std::min(pendingFiles_, temporaries.size());
    try {
        if (const int injected = injectedSyncError(); injected != 0 && !temporaries.empty()) {
            throw files::IoError("Could not flush the new contents of", temporaries.front()->targetPath(), injected);
        }
        files::syncContents(temporaries);
    } catch (const files::IoError& e) {
        // What failed to reach the disk may be gone from memory too: never put in place.
        for (Folder* f : changed) f->discardPending();
        fail(err::FileAccess, std::string(e.what()) + " (" + notStored(temporaries.size()) + ")");
    }
    std::string firstFailure;
    for (Folder* f : changed) {
        try {
            f->placePending();
        } catch (const vb::Error& e) {
            if (firstFailure.empty()) firstFailure = e.description();
        }
    }
    if (!firstFailure.empty()) fail(err::FileAccess, firstFailure);
}

}  // namespace contactstore
