#pragma once
// A power loss in the address book's folder, as leveldb's fault-injection environment and
// SQLite's crash tests make one: what the run made durable stays, what it did not is dropped.
// Learnt through the seam (each call reported before it runs, and only when the system is to run
// it): a file's contents are durable as of its last fsync, or a sync of its file system; the
// folder's entries as of the folder's last fsync, or a sync of its file system. A file that was
// there before the run keeps what it held then, unless the run synced it since: a loss drops only
// what the run wrote and did not sync.
//
// Files are told apart by inode and birth time, so that a file the run made on an inode number
// a removed one had is not taken for it.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "system_call_hook.hpp"

namespace sweep {

class PowerLoss {
public:
    // What a loss does to the folder's entries (names made, renamed or removed).
    enum class Entries {
        // Undone since the folder's last sync, as POSIX allows.
        SinceTheFolderWasSynced,
        // Kept, as a file system that journals its entries in order may keep them: only
        // contents are dropped (a file renamed into place before its contents were synced is
        // left empty there).
        AllKept,
    };

    // Takes what the folder `book` holds now for durable.
    explicit PowerLoss(std::filesystem::path book);

    // `call`, a call of the run in the folder, is about to run.
    void noteCall(const testenv::SystemCall& call);

    // A code of what the folder would hold after a loss now: each entry's name, kind, permissions
    // and contents.
    std::size_t stateAfterLoss(Entries entries) const;
    // Writes into the folder `into` (empty) what a loss now leaves of the book's: its entries,
    // each file with the contents the loss leaves it (and its permissions and modification
    // time). Throws std::runtime_error when it cannot.
    void leaveAfterLoss(Entries entries, const std::filesystem::path& into) const;

private:
    struct Identity {
        std::uint64_t inode = 0;
        std::int64_t born = 0;  // birth time in nanoseconds; 0 where the file system does not keep it
        auto operator<=>(const Identity&) const = default;
    };
    struct Entry {
        Identity identity;
        mode_t mode = 0;  // kind and permissions
        struct timespec modified {};
    };
    struct Contents {
        std::string text;
        mode_t mode = 0;
        struct timespec modified {};
    };
    using Listing = std::map<std::string, Entry>;  // by name

    Listing entriesNow() const;
    // What the regular file `entry` holds after a loss.
    Contents contentsAfterLoss(const Entry& entry) const;
    const Listing& entriesAfterLoss(Entries entries, const Listing& now) const {
        return entries == Entries::AllKept ? now : syncedEntries_;
    }
    // Notes the contents of the regular file open as `fd`, or at `path`, as synced.
    void noteSynced(const std::filesystem::path& file);

    std::filesystem::path book_;
    struct stat folder_ {};
    std::map<Identity, Contents> before_;  // the files the folder held when the run began
    std::map<Identity, Contents> synced_;  // the run's files, as they were synced last
    Listing syncedEntries_;
};

}  // namespace sweep
