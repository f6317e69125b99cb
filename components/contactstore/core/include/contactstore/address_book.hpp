#pragma once
// An address book: a contacts folder and the sub-folders reached from it, which the store treats as one for durability,
// for transfers and for telling what it could not use.
//
// Saves into its folders are batched here. Each save is written as a temporary beside its item file
// (Directory::writeTemporary), seen by every read of the folder at once; the batch is made durable together (one sync
// of the file system for a large batch, so a batch is as long as its bounds allow), then each save is put in place
// (folder.hpp), then the folders are synced: nothing is renamed into place before it is on disk. A batch is flushed
// when it holds kBatchFiles saves or kBatchBytes bytes, by flush(), and when a folder holding saves of it goes
// (quietly). A batch whose sync fails is discarded, never put in place, and the failure is raised at once. A save that
// could not be put in place fails alone: the others are put in place all the same, and flush() raises the failure.
//
// A transfer holds the book's lock (lockForTransfer): an flock on the hidden file kLockFileName in its top folder,
// opened for writing as network file systems need, so that a second transfer into the book, from any process or
// machine, stops at once. It lasts while any folder of the book is in use; the file stays (removing a lock file races
// with its next taker), holding nothing, and its name is checked to hold the locked file before and after each batch is
// put in place (checkLock, settleALostLock). Only the holder puts right what a killed save left in the book's folders
// (files/recovery.hpp), by the book's own key (files::BookKeys), kept in the book and in the user's data folder before
// the first save, never in the lock file. From the book's opening, locked or not, the lock file (made when missing) is
// the clock of the book's file system (files::HeldFileSystem), which also collects what that file system could not
// tell: said once in notices().
//
// Like the rest of the store, address books are used by the program's one thread (docs/DEVELOPING.md, "Threads"):
// nothing here locks against another thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "files/file_system_clock.hpp"
#include "files/temporary.hpp"
#include "files/temporary_key.hpp"
#include "files/unique_fd.hpp"

namespace contactstore {

class Directory;

// What a book asks of each of its folders (Folder), at a flush and when its lock is taken.
class BookFolder {
public:
    virtual bool hasPending() const = 0;
    virtual void collectPending(std::vector<const files::Temporary*>& out) const = 0;
    // Puts every pending save in place, with the book's lock held; raises err::FileAccess for the saves that could not
    // be (the others are put in place all the same).
    virtual void placePending() = 0;
    // Lets every pending save go, unplaced.
    virtual void discardPending() noexcept = 0;
    // Puts right what a killed save left in the folder; only under the book's lock.
    virtual void recoverStale() = 0;
    // Forgets what was read of the folder: its next use reads it anew.
    virtual void readAnew() = 0;
    // After a batch put in place while another transfer may have written the book: each new item it added whose card a
    // file not of this transfer holds as well (the same values but for the UID) is this transfer's twin of it; with
    // `remove`, read anew, each goes as files::removeProven allows. Adds to `removed` the paths of those removed, to
    // `left` those that stay (without `remove`: every item the batch added, with none told from another).
    virtual void twinsOfTheLastBatch(bool remove, std::vector<std::string>& removed, std::vector<std::string>& left) = 0;

protected:
    ~BookFolder() = default;
};

// A file of the book the store left untouched, and why.
struct SkippedFile {
    std::filesystem::path path;
    std::string reason;
};

class AddressBook {
public:
    // The address book whose top folder is `root`.
    explicit AddressBook(const Directory& root);
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    // The bounds of a batch: its saves, and the bytes they wrote.
    static constexpr std::size_t kBatchFiles = 8192;
    static constexpr std::size_t kBatchBytes = std::size_t{64} << 20;

    // The lock file's name in the book's top folder.
    static constexpr const char* kLockFileName = ".tessaline-transfer.lock";

    // Takes the lock a transfer holds, then recovers the stale temporaries of the folders open so far (later ones as
    // they open); another program's file that cannot go back to its name is listed in skippedFiles(). Raises
    // err::InUse, naming the book's folder, when another process holds the lock, err::FileAccess when the lock file
    // cannot be opened or locked, or has a second name (a hard link). Taking it again through this object does nothing.
    void lockForTransfer();
    bool lockedForTransfer() const { return keyRecords_.has_value(); }

    // Makes every save into the address book's folders durable and puts it in place. Raises err::FileAccess, naming the
    // file and the cause, when the system cannot, or when a save of a batch flushed since the last flush() could not be
    // put in place.
    void flush();

    // The files of the book's folders the store met and left untouched, each once, in the order met: files it cannot
    // use as contacts, and other programs' files a killed save set aside that could not go back to their names.
    const std::vector<SkippedFile>& skippedFiles() const { return skipped_; }
    // What else the store has to tell of the book, each once, in words, in the order met: the saves not stored (by
    // contact and file), what the book's file system could not tell, what became of its lock file.
    const std::vector<std::string>& notices();

    // For the book's folders.
    void addFolder(const std::shared_ptr<BookFolder>& folder);
    // After a save that added `newFiles` pending files of `bytes` bytes: true when the batch is full.
    bool notePending(std::size_t newFiles, std::size_t bytes);
    // The flush of a full batch, by the save that filled it: raises only when the batch could not be made durable; a
    // save that could not be put in place is raised by the next flush().
    void flushFull();
    // flush() of that folder alone, for its release, which cannot raise: false when it failed.
    bool flushQuietly(BookFolder& folder) noexcept;
    void noteSkipped(std::filesystem::path path, std::string reason);
    // A save of the contact `contact` (its name) at `path` that was not stored, and why.
    void noteNotStored(const std::string& path, const std::string& contact, const std::string& why);
    // Anything else the store has to tell of the book, in words.
    void notice(std::string words) { notices_.push_back(std::move(words)); }
    // The key this book's temporaries are named and coded with: while a transfer holds the lock, the book's own (made
    // and kept at its first use); else the user's own. Raises err::FileAccess.
    const files::CodeKey& temporaryKey();
    // The keys recorded in the book, which a recovery tries beside the user's own.
    std::vector<files::CodeKey> recordedKeys() const;

private:
    void flushAll(bool holdBackPlacementFailures);
    // flush() of these folders only; `holdBackPlacementFailures`: as flushFull.
    void flushFolders(std::span<BookFolder* const> folders, bool holdBackPlacementFailures = false);
    // Says once each thing the book's file system could not tell since it was last asked.
    void noteWhatCannotBeTold();
    void holdLockFile(files::UniqueFd lock);
    // The lock file, opened (made when missing), locked, and still at its name; raises as lockForTransfer.
    files::UniqueFd takeLockFile() const;
    // Before a batch of saves, where the lock file's name no longer holds the file locked: takes the lock there again,
    // has every folder read anew and raises err::ReadAgain; raises err::InUse where another transfer holds it now,
    // err::FileAccess where it cannot be taken for another cause or the lock file has a second name.
    void checkLock();
    // Whether the lock file's name no longer holds the file locked; raises as checkLock.
    bool lockLost();
    // How long a transfer that lost its lock waits for another that holds it now to end.
    static constexpr std::int64_t kAnotherTransfersEnd = 60'000'000'000;
    // After a batch of `placed`: where the lock was lost meanwhile, it is taken again (once another transfer that holds
    // it now ends, up to kAnotherTransfersEnd) and this transfer's twins of another's adds go (twinsOfTheLastBatch);
    // raises err::FileAccess naming those that stay, or every add where that transfer still holds it.
    void settleALostLock(std::span<BookFolder* const> placed);
    // Says in notices() what the book's keys could not use or make, and why.
    void noteKeys();

    files::UniqueFd root_;  // the top folder, where the lock file is
    files::UniqueFd lock_;  // the lock file, the book's clock; locked once a transfer holds the lock
    std::filesystem::path path_;
    std::optional<files::HeldFileSystem> heldFileSystem_;  // of lock_
    std::vector<std::weak_ptr<BookFolder>> folders_;
    std::size_t pendingFiles_ = 0;
    std::size_t pendingBytes_ = 0;
    std::vector<SkippedFile> skipped_;
    std::string heldBackFailure_;  // the first save a full batch could not put in place, for flush()
    std::set<std::filesystem::path> skippedPaths_;
    std::vector<std::string> notices_;
    unsigned told_ = 0;  // files::CannotTell bits already in notices_
    // The book's keys, once a transfer holds the lock (lockForTransfer): its own, and what recoveries try.
    std::optional<files::BookKeys> keyRecords_;
};

}  // namespace contactstore
