#pragma once
// Replacing a file so that neither a reader, nor a killed writer, nor a crash of the machine ever finds it torn or
// empty: the new contents go to a temporary beside it (temporary.hpp), are made durable (syncContents), renamed into
// place (place), and the folder's entry is made durable (syncDirectory). Nothing is renamed into place before its
// contents are on disk. replaceFile does all four steps for one file; a caller that saves many files keeps their
// temporaries and makes them durable together, which costs one sync of the file system rather than one per file.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "files/removal.hpp"
#include "files/temporary.hpp"

namespace files {

// More temporaries than this are made durable by one sync of their file system.
inline constexpr std::size_t kSyncFileSystemFrom = 64;

// Makes the contents of every temporary durable: one fsync each, or, for more than kSyncFileSystemFrom of them, one
// syncfs of each file system they are on. Throws IoError; after a failed sync the contents must not be trusted (the
// system may have dropped them), so the caller discards the temporaries rather than placing them.
void syncContents(std::span<const Temporary* const> temporaries);

enum class Placement {
    Replace,    // in place of whatever entry has the target's name (a link there is replaced, never followed)
    CreateNew,  // only where no entry has the target's name
};

// The permissions for new contents of the entry `name` in the directory open as `dirFd`: those of the regular file
// there, else 0600 (what this system writes is private: contacts, settings); a link or other entry lends nothing.
mode_t replacementMode(int dirFd, const char* name);

// Renames a temporary whose contents are durable to its target, and lets go of it. False when CreateNew finds the name
// taken; throws IoError; either way with the temporary still held.
bool place(Temporary& temporary, Placement placement);

enum class Exchanged {
    Swapped,      // the temporary now holds what had the target's name
    NoTarget,     // nothing has the target's name
    Unsupported,  // the file system cannot swap two entries (the caller may remember: it will not learn to)
};

// Swaps a temporary whose contents are durable with whatever entry has its target's name, in one step (renameat2
// RENAME_EXCHANGE), so that nothing there is ever lost: on Swapped the temporary holds that entry (a file, or a link or
// folder another program put there, never followed) under its own name. `basisCode` is the keyed code, under the
// temporary's key, of the file its contents were built on, which the swap is meant to displace: before the first swap
// the temporary is armed with the record of both (temporary.hpp). The caller removes what it displaced as removeHolding
// allows (ownership.hpp) or swaps again to put it back; another program's file is never removed, only released
// (Temporary::release) or set aside. Otherwise the temporary holds what it held (under its new name), also when it
// throws IoError.
Exchanged exchange(Temporary& temporary, std::uint64_t basisCode);

// Where names cannot be exchanged (Unsupported above): puts a durable temporary in place of the file at its target's
// name that holds `basisCode`, by a rename. That file is first given a hidden second name, an anchor (armed with the
// basis, so that what a kill leaves goes, ownership.hpp), proven (removeProven) before the rename; the anchor's count of
// names after it tells a file that had another name by then (it kept its count): moved away by another program, or kept
// for a program that holds it open under a hidden name of its file system's (NFS, FUSE). Then `anchor` names it, and
// only the caller, who can tell where the contact is now, settles it (settleMovedAway). Removed: in place; Gone,
// Unproven: the name holds something else now, the temporary still held; MayBeWritten, Failed: nothing renamed. Where
// no file can have a second name, the name is looked at last instead, as is noted (noteCannotTell).
struct RenamedOver { Removal removal; std::string anchor; };
struct TakenBack { int error = 0; std::string keptAs; };
RenamedOver renameOver(Temporary& temporary, std::uint64_t basisCode, std::size_t largestOwn);

// Settles a save (code `written` under `key`) renameOver put at `target` while its file had another name (`anchor`):
// where `takeOff` (the contact is there now) the save is taken off the name and removed as removeHolding allows, else
// kept (`keptAs`); else it stays. The anchor then goes; `error`: the save could not be taken off (both stay for the
// next recovery).
TakenBack settleMovedAway(const CodeKey& key, int dirFd, const std::string& target, const std::string& anchor,
                          std::uint64_t written, std::size_t largestOwn, bool takeOff);

// How many names the entry `name` in `dirFd` has, as its file system itself tells (statx AT_STATX_FORCE_SYNC: a network
// or FUSE client's cache may not know what a rename just did); nothing, errno set, where it cannot be asked.
std::optional<std::uint32_t> namesOf(int dirFd, const std::string& name) noexcept;

// Before an armed temporary that holds another program's file, displaced by a swap, is put back (putBackParked,
// recovery.hpp): renames it to record `displacedCode`, the keyed code of that file, as the one its swap back returns to
// the target. Throws IoError, the temporary then holding what it held under its name.
void prepareToPutBack(Temporary& temporary, std::uint64_t displacedCode);

// Makes the entries of the directory open as `dirFd` (named `folder` in errors) durable. Throws IoError.
void syncDirectory(int dirFd, const std::filesystem::path& folder);

// `file` holds `contents` durably once this returns, with the permissions replacementMode gives; readers see the old
// contents or the new, never a mix. Throws IoError, leaving the old file as it was and no temporary.
void replaceFile(const std::filesystem::path& file, std::string_view contents);

// The syncs this process made through this library, for the tests and benches of callers that batch: a batch of n
// temporaries costs n file syncs, or one file-system sync.
struct SyncCounts {
    std::uint64_t files = 0;
    std::uint64_t directories = 0;
    std::uint64_t fileSystems = 0;
};
SyncCounts syncCounts() noexcept;

}  // namespace files
