/*
 * Holds one address book's directory, its lock file and the saves its folders have pending. The
 * constructor holds the lock file only as a clock, without locking it; lockForTransfer takes the
 * exclusive lock, reads the recorded keys and has each live folder recover stale state.
 * notePending counts saves until a batch is due. flushFolders then collects each folder's
 * temporaries, checks the lock, syncs their contents, places them, and settles a lock lost
 * meanwhile. Folders are held by weak pointers, so a flush reaches only those still alive; notices
 * gather what the file system cannot tell, key records' notices and contacts not stored.
 */
#include "contactstore/address_book.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "contactstore/directory.hpp"
#include "contactstore/errors.hpp"
#include "contactstore/settling.hpp"
#include "files/io_error.hpp"
#include "files/lock.hpp"
#include "files/open.hpp"
#include "files/replace.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_key.hpp"
#include "vb/strings.hpp"

namespace contactstore {
namespace {

// What a discarded batch of `n` saves means for the user.
std::string notStored(std::size_t n) {
    // One save gets its own wording; three give "the 3 items saved since ...".
    if (n == 1) return "the item saved since the address book was last flushed is not stored";
    return "the " + std::to_string(n) + " items saved since the address book was last flushed are not stored";
}

// A lock file with a second name: whatever a transfer does to its lock file (sets its times, empties
// what an older version recorded in it) would change that other file as well.
void refuseASecondName(const struct stat& lock, const std::string& lockPath) {
    // Only a link count above one is refused.
    if (lock.st_nlink <= 1) return;
    fail(err::FileAccess, "Refused the lock file \"" + lockPath +
                              "\" of the address book: it has another name too (a hard link), and what a transfer does to "
                              "its lock file would change that other file as well");
}

}  // namespace

// Opens "." relative to `root`'s descriptor, so the book holds its own handle on that directory;
// failure raises with errno.
AddressBook::AddressBook(const Directory& root) : root_(files::openDirectory(root.fd(), ".")), path_(root.path()) {
    if (!root_) failIo("Could not open the address book", path_.string(), errno);
    // The book's clock, whether a transfer holds the book or not; a lock file with a second name is
    // not (its times are that other file's too), nor is one this user may not open (none then).
    struct stat opened {};
    // O_CREAT makes the lock file when missing, owner-only, and O_NOFOLLOW refuses a symbolic
    // link; a failed open only leaves no clock held.
    files::UniqueFd clock = files::openRegular(root_.get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, &opened);
    if (clock && opened.st_nlink == 1) holdLockFile(std::move(clock));
}

files::UniqueFd AddressBook::takeLockFile() const {
    const std::string lockPath = (path_ / kLockFileName).string();
    // A remover may take the name from the file between its open and its lock: the file is taken again, a few times.
    // Nothing is ever written into it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat opened {};
        files::UniqueFd lock = files::openRegular(root_.get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, &opened);
        if (!lock) failIo("Could not open the lock file of the address book", lockPath, errno);
        refuseASecondName(opened, lockPath);
        // Non-blocking: EWOULDBLOCK means another holder and raises InUse at once, any other error
        // raises as an I/O failure.
        if (const int error = files::lockFile(lock.get(), files::LockMode::Exclusive, files::LockWait::No)) {
            if (error == EWOULDBLOCK) {
                fail(err::InUse, "The address book \"" + path_.string() + "\" is in use by another transfer, which holds its lock file \"" +
                                     lockPath + "\"");
            }
            failIo("Could not lock the address book", lockPath, error);
        }
        struct stat named {};
        // A name that is gone or leads elsewhere drops this descriptor, which closes it and its
        // lock, and the loop opens the name anew.
        if (files::sys().fstatat(root_.get(), kLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 && files::sameFile(named, opened)) {
            return lock;
        }
    }
    fail(err::FileAccess, "The lock file \"" + lockPath + "\" of the address book kept being removed or replaced while it was taken");
}

void AddressBook::lockForTransfer() {
    // A second call while locked does nothing.
    if (lockedForTransfer()) return;
    holdLockFile(takeLockFile());
    // Needs lock_ set by holdLockFile first, since the records are read through the held lock
    // file.
    keyRecords_ = files::BookKeys::read(root_.get(), path_, lock_.get(), kLockFileName);
    noteKeys();
    // Stale state is recovered only once the lock and keys are held.
    for (const std::weak_ptr<BookFolder>& f : folders_) {
        if (const std::shared_ptr<BookFolder> folder = f.lock()) folder->recoverStale();
    }
}

void AddressBook::holdLockFile(files::UniqueFd lock) {
    // What the previous file system handle met is noted before that handle goes.
    noteWhatCannotBeTold();  // on the file held so far
    // Reset before lock_ is replaced, so the handle built on lock_'s descriptor never outlives it.
    heldFileSystem_.reset();
    lock_ = std::move(lock);
    heldFileSystem_.emplace(lock_.get());
}

void AddressBook::noteWhatCannotBeTold() {
    if (!heldFileSystem_) return;
    // told_ keeps each kind of notice to once per book: only bits not met before are reported.
    const unsigned met = heldFileSystem_->takeCannotTell() & ~told_;
    told_ |= met;
    const std::string book = "The address book \"" + path_.string() + "\" ", onFs = book + "is on a file system that cannot ";
    const std::string saving = " this transfer saves that contact", lost = "that change can be lost";
    const std::string later =
        ": if such a program writes a contact more than two seconds after it last wrote it, while" + saving + ", " + lost;
    const std::pair<files::CannotTell, std::string> said[] = {
        {files::kLeasesSeeThisMachine, book + "is shared over a network or through FUSE, where this transfer cannot see a "
                                              "program of another machine that has a contact open" + later +
                                              ". Let such programs finish before a transfer"},
        {files::kCannotExchangeNames, onFs + "put a contact's new version in place of the old one in a single step: a change "
                                             "another program makes to a contact in the very moment" + saving + " can be lost"},
        {files::kNoSecondNames, onFs + "give a file a second name (a hard link): a contact another program moves to another "
                                       "name in the very moment this transfer saves it may be left with a second file"},
        {files::kNoLeases, onFs + "tell whether a program has a contact open for writing (or the contact is another user's)" + later},
        {files::kNoTime, book + "is on a file system whose time cannot be asked: whether another program is still writing a "
                                "contact cannot be told, and such a contact is left as it is"}};
    // One notice per newly met bit, in the order of `said`.
    for (const auto& [what, words] : said) {
        if (met & what) notices_.push_back(words);
    }
}

const std::vector<std::string>& AddressBook::notices() {
    // Collects what the held file system met up to now before handing the list out.
    noteWhatCannotBeTold();
    return notices_;
}

void AddressBook::noteNotStored(const std::string& path, const std::string& contact, const std::string& why) {
    // An empty contact name leaves the quoted name out of the notice.
    notices_.push_back("The contact " + (contact.empty() ? std::string() : "\"" + contact + "\" ") + "saved to \"" + path +
                       "\" was not stored: " + why);
}

// True when the name is gone or leads to a file other than the held one; a held file with a second
// name raises instead.
bool AddressBook::lockLost() {
    const std::string lockPath = (path_ / kLockFileName).string();
    struct stat named {};
    struct stat held {};
    if (files::sys().fstat(lock_.get(), &held) != 0) failIo("Could not look at the lock file of the address book", lockPath, errno);
    refuseASecondName(held, lockPath);
    if (files::sys().fstatat(root_.get(), kLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0) return !files::sameFile(named, held);
    // Errors other than ENOENT raise; a missing name counts as lost.
    if (errno != ENOENT) failIo("Could not look at the lock file of the address book", lockPath, errno);
    return true;
}

void AddressBook::checkLock() {
    // Nothing to do unless a transfer lock is held and it was lost.
    if (!lockedForTransfer() || !lockLost()) return;
    const std::string lockPath = (path_ / kLockFileName).string();
    try {
        holdLockFile(takeLockFile());
    } catch (const vb::Error& e) {
        // Only InUse keeps its number; every other failure to retake becomes FileAccess.
        fail(e.number() == err::InUse ? err::InUse : err::FileAccess,
             "The lock file \"" + lockPath + "\" of the address book was removed or replaced while this transfer held it, and "
             "could not be taken again: " + e.description() + "; this transfer stops");
    }
    // Another transfer may have written the book meanwhile: what this one read of it, and decided from that, no longer
    // holds.
    for (const std::weak_ptr<BookFolder>& f : folders_) {
        if (const std::shared_ptr<BookFolder> folder = f.lock()) folder->readAnew();
    }
    // Raised even when the lock was taken again: the caller must drop this batch, since the book
    // may have changed under it.
    fail(err::ReadAgain, "The lock file \"" + lockPath + "\" of the address book was removed or replaced while this transfer held "
                         "it, and another transfer may have written the address book meanwhile: the lock is taken again, nothing "
                         "of this batch is stored, and the address book is read anew");
}

// Runs after placement, when this batch's files may already sit beside another transfer's.
void AddressBook::settleALostLock(std::span<BookFolder* const> placed) {
    if (!lockedForTransfer() || !lockLost()) return;
    // A transfer that holds it now may still add what this batch added: its end is waited for, a while.
    bool retaken = false;
    // Retries on InUse, every kFineTick, until kAnotherTransfersEnd has passed on the monotonic
    // clock; any other error stops at once with retaken false.
    for (const std::int64_t until = files::monotonicNow() + kAnotherTransfersEnd; !retaken;) {
        try {
            holdLockFile(takeLockFile());
            retaken = true;
        } catch (const vb::Error& e) {
            if (e.number() != err::InUse || files::monotonicNow() >= until) break;
            waitForSettling(files::kFineTick);
        }
    }
    std::vector<std::string> removed, left;
    // Each placed folder sorts the files this batch added that another transfer also added into
    // removed or left, told whether the lock is held again.
    for (BookFolder* f : placed) f->twinsOfTheLastBatch(retaken, removed, left);
    const auto listed = [](const std::vector<std::string>& paths) {
        return std::to_string(paths.size()) + (paths.size() == 1 ? " contact" : " contacts") + " this transfer added (\"" +
               vb::Join(paths, "\", \"") + "\")";
    };
    const std::string lost = "The lock file \"" + (path_ / kLockFileName).string() +
                             "\" of the address book was removed or replaced while this transfer put its saves in place";
    // Removed twins are only a notice; twins left raise FileAccess below.
    if (!removed.empty()) notice(lost + ", and another transfer added the same cards meanwhile: the " + listed(removed) + " are removed");
    const std::string held = ", and another transfer holds it now";
    if (!left.empty()) {
        fail(err::FileAccess, lost + (retaken ? ": the " + listed(left) + " are another transfer's twice, and stay"
                                              : held + ": the " + listed(left) + " may be that transfer's twice"));
    }
    // With nothing removed, the lost lock is still reported as a notice.
    if (removed.empty()) notice(lost + (retaken ? "; it is taken again, and no contact this transfer added is another transfer's twice" : held));
}

const files::CodeKey& AddressBook::temporaryKey() {
    try {
        // Before a transfer lock there are no key records, and the key from files::temporaryKey is
        // used.
        if (!keyRecords_) return files::temporaryKey();
        const files::CodeKey& own = keyRecords_->ownKey();
        // Passes on any notices the records gathered by now.
        noteKeys();
        return own;
    } catch (const files::IoError& e) {
        // I/O errors from the key records are raised as the store's own failure.
        failIo(e);
    }
}

// Empty before a transfer lock is taken.
std::vector<files::CodeKey> AddressBook::recordedKeys() const { return keyRecords_ ? keyRecords_->keys() : std::vector<files::CodeKey>(); }

void AddressBook::noteKeys() {
    // Dereferences keyRecords_: called only where it is set.
    for (const files::BookKeys::Notice& n : keyRecords_->takeNotices()) notices_.push_back("\"" + n.path.string() + "\": " + n.reason);
}

void AddressBook::addFolder(const std::shared_ptr<BookFolder>& folder) {
    // Expired entries are dropped on each add, so the list does not keep destroyed folders.
    std::erase_if(folders_, [](const std::weak_ptr<BookFolder>& f) { return f.expired(); });
    folders_.push_back(folder);
}

bool AddressBook::notePending(std::size_t newFiles, std::size_t bytes) {
    pendingFiles_ += newFiles;
    pendingBytes_ += bytes;
    // True once either bound is reached; the counts only drop when flushFolders takes a batch.
    return pendingFiles_ >= kBatchFiles || pendingBytes_ >= kBatchBytes;
}

void AddressBook::noteSkipped(std::filesystem::path path, std::string reason) {
    // Each path is noted once; its first reason is kept.
    if (!skippedPaths_.insert(path).second) return;
    skipped_.push_back({std::move(path), std::move(reason)});
}

void AddressBook::flush() {
    flushAll(false);
    // A failure held back by flushFull is raised here once; std::exchange clears it.
    if (!heldBackFailure_.empty()) fail(err::FileAccess, std::exchange(heldBackFailure_, {}));
}

void AddressBook::flushFull() { flushAll(true); }

void AddressBook::flushAll(bool holdBackPlacementFailures) {
    // The shared pointers keep every folder alive while flushFolders works on raw pointers.
    std::vector<std::shared_ptr<BookFolder>> live;  // held until their batch is in place
    std::vector<BookFolder*> folders;
    for (const std::weak_ptr<BookFolder>& f : folders_) {
        if (std::shared_ptr<BookFolder> folder = f.lock()) {
            folders.push_back(folder.get());
            live.push_back(std::move(folder));
        }
    }
    flushFolders(folders, holdBackPlacementFailures);
}

bool AddressBook::flushQuietly(BookFolder& folder) noexcept {
    BookFolder* const one = &folder;
    try {
        // A one-element span; any exception becomes false.
        flushFolders({&one, 1});
        return true;
    } catch (...) {
        return false;
    }
}

void AddressBook::flushFolders(std::span<BookFolder* const> folders, bool holdBackPlacementFailures) {
    std::vector<const files::Temporary*> temporaries;
    std::vector<BookFolder*> changed;
    for (BookFolder* f : folders) {
        if (!f->hasPending()) continue;
        f->collectPending(temporaries);
        changed.push_back(f);
    }
    if (changed.empty()) return;
    std::size_t bytes = 0;
    for (const files::Temporary* t : temporaries) bytes += static_cast<std::size_t>(t->written().size);
    // min keeps the counters from wrapping: pendingFiles_ 2 with 3 temporaries gives 0.
    pendingFiles_ -= std::min(pendingFiles_, temporaries.size());
    pendingBytes_ -= std::min(pendingBytes_, bytes);
    try {
        // Any failure here, ReadAgain included, discards every changed folder's batch.
        checkLock();
    } catch (...) {
        // Another transfer may write the book now, or may have: nothing of this batch is put in place.
        for (BookFolder* f : changed) f->discardPending();
        throw;
    }
    try {
        // Contents reach the disk before any save is put in place.
        files::syncContents(temporaries);
    } catch (const files::IoError& e) {
        // What failed to reach the disk may be gone from memory too: never put in place.
        for (BookFolder* f : changed) f->discardPending();
        fail(err::FileAccess, std::string(e.what()) + " (" + notStored(temporaries.size()) + ")");
    }
    std::string firstFailure;
    // Every folder is placed even after one fails; only the first failure's words are kept.
    for (BookFolder* f : changed) {
        try {
            f->placePending();
        } catch (const vb::Error& e) {
            if (firstFailure.empty()) firstFailure = e.description();
        }
    }
    try {
        settleALostLock(changed);
    } catch (const vb::Error& e) {
        // A lost-lock failure goes first, with any placement failure after it.
        firstFailure = e.description() + (firstFailure.empty() ? "" : "; also: " + firstFailure);
    }
    if (firstFailure.empty()) return;
    // Held back instead, only the first failure until flush raises it.
    if (!holdBackPlacementFailures) fail(err::FileAccess, firstFailure);
    if (heldBackFailure_.empty()) heldBackFailure_ = std::move(firstFailure);
}

}  // namespace contactstore
