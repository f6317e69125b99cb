#include "files/replace.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>
#include <optional>

#include "files/file_system_clock.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/ownership.hpp"
#include "files/version.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_key.hpp"
#include "rename_no_replace.hpp"
#include "files/temporary_names.hpp"

namespace files {
namespace {

std::atomic<std::uint64_t> fileSyncs{0};
std::atomic<std::uint64_t> directorySyncs{0};
std::atomic<std::uint64_t> fileSystemSyncs{0};

}  // namespace

SyncCounts syncCounts() noexcept { return {fileSyncs.load(), directorySyncs.load(), fileSystemSyncs.load()}; }

void syncContents(std::span<const Temporary* const> temporaries) {
    if (temporaries.empty()) return;
    if (temporaries.size() > kSyncFileSystemFrom) {
        std::vector<dev_t> synced;
        for (const Temporary* t : temporaries) {
            if (std::find(synced.begin(), synced.end(), t->written().device) != synced.end()) continue;
            if (sys().syncfs(t->dirFd()) != 0) throw IoError("Could not flush the file system holding", t->folder(), errno);
            fileSystemSyncs.fetch_add(1, std::memory_order_relaxed);
            synced.push_back(t->written().device);
        }
        return;
    }
    for (const Temporary* t : temporaries) {
        // The temporary was closed once written; any descriptor of the file syncs its data.
        const UniqueFd fd = openRegular(t->dirFd(), t->name().c_str(), O_RDONLY | O_NOFOLLOW);
        if (!fd || sys().fsync(fd.get()) != 0) throw IoError("Could not flush the new contents of", t->targetPath(), errno);
        fileSyncs.fetch_add(1, std::memory_order_relaxed);
    }
}

mode_t replacementMode(int dirFd, const char* name) {
    struct stat existing {};
    if (sys().fstatat(dirFd, name, &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    return 0600;
}

bool place(Temporary& temporary, Placement placement) {
    const int dir = temporary.dirFd_;
    const char* from = temporary.name_.c_str();
    const char* to = temporary.target_.c_str();
    if (placement == Placement::Replace) {
        if (sys().renameat(dir, from, dir, to) != 0) {
            throw IoError("Could not put the new contents in place of", temporary.targetPath(), errno);
        }
    } else if (const int error = renameNoReplace(dir, from, to)) {
        if (error == EEXIST) return false;
        throw IoError("Could not put the new file in place at", temporary.targetPath(), error);
    }
    temporary.name_.clear();  // placed: nothing left to discard
    return true;
}

Exchanged exchange(Temporary& temporary, std::uint64_t basisCode) {
    const int dir = temporary.dirFd_;
    if (!temporary.armed()) {
        const SwapRecord record{temporary.writtenCode_, basisCode, temporary.writtenCode_};
        const std::string armed = names::withSwapRecord(temporary.key(), temporary.name_, record);
        if (sys().renameat(dir, temporary.name_.c_str(), dir, armed.c_str()) != 0) {
            throw IoError("Could not prepare the new contents of", temporary.targetPath(), errno);
        }
        temporary.name_ = armed;
        temporary.record_ = record;
    }
    if (sys().renameat2(dir, temporary.name_.c_str(), dir, temporary.target_.c_str(), RENAME_EXCHANGE) == 0) {
        return Exchanged::Swapped;
    }
    if (errno == ENOENT) return Exchanged::NoTarget;
    if (errno == EINVAL || errno == ENOSYS) {
        noteCannotTell(temporary.written().device, kCannotExchangeNames);
        return Exchanged::Unsupported;
    }
    throw IoError("Could not put the new contents in place of", temporary.targetPath(), errno);
}

RenamedOver renameOver(Temporary& temporary, std::uint64_t basisCode, std::size_t largestOwn) {
    const int dir = temporary.dirFd_;
    const CodeKey& key = temporary.key();
    const std::string& target = temporary.target_;
    const SwapRecord record{temporary.writtenCode_, basisCode, temporary.writtenCode_};
    const TemporaryName named{.written = record.written, .swap = record};
    const auto provesBasis = [&](std::string_view contents) {
        return holds(key, named, {.regular = true, .code = key.code(contents)}) == Holds::Basis;
    };
    const auto renameIt = [&]() -> int {
        if (sys().renameat(dir, temporary.name_.c_str(), dir, target.c_str()) != 0) return errno;
        temporary.name_.clear();  // placed
        return 0;
    };
    // A random name: one already there is another program's, and the rename goes unanchored, as without links.
    const std::string anchor =
        names::withSwapRecord(key, names::unswapped(names::stem(key, target), names::randomCode(), record.written), record);
    const int error = sys().linkat(dir, target.c_str(), dir, anchor.c_str(), 0) == 0 ? 0 : errno;
    if (error == ENOENT) return {{Removal::Outcome::Gone}};
    if (error != 0) {
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) noteCannotTell(temporary.written().device, kNoSecondNames);
        return {removeProven(dir, target, largestOwn, provesBasis, [&](const struct stat&) { return renameIt(); })};
    }
    // The anchor's count of names, just before the rename and after it, says where the file went.
    bool ran = false, lost = false, moved = false;
    Removal removal = removeProven(dir, anchor, largestOwn, provesBasis, [&](const struct stat&) -> int {
        ran = true;
        const std::optional<std::uint32_t> before = namesOf(dir, anchor);
        if (!before) return errno;
        int failed = 0;
        if (*before < 2) {
            lost = true;  // replaced or removed since the link: only the anchor names it
        } else if ((failed = renameIt()) == 0) {
            moved = namesOf(dir, anchor).value_or(0) >= *before;
        }
        // Another name too: the anchor stays until the caller settles it (what a kill leaves says so).
        if (!moved) sys().unlinkat(dir, anchor.c_str(), 0);
        return failed;
    });
    // Where the proof did not come to the rename, the anchor goes only while it is a second name of a file.
    if (!ran && namesOf(dir, anchor).value_or(0) >= 2) sys().unlinkat(dir, anchor.c_str(), 0);
    if (!moved) return {lost ? Removal{Removal::Outcome::Gone} : std::move(removal)};
    return {std::move(removal), anchor};
}

std::optional<std::uint32_t> namesOf(int dirFd, const std::string& name) noexcept {
    struct statx st {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC;
    return sys().statx(dirFd, name.c_str(), flags, STATX_NLINK, &st) == 0 ? std::optional(st.stx_nlink) : std::nullopt;
}

TakenBack settleMovedAway(const CodeKey& key, int dir, const std::string& target, const std::string& anchor,
                          std::uint64_t written, std::size_t largestOwn, bool takeOff) {
    TakenBack back;
    if (takeOff) try {
        const std::string aside = names::unswapped(names::stem(key, target), names::randomCode(), written);
        // Where the save cannot be taken off, the anchor stays, for the next recovery to take it off (recovery.hpp).
        if (sys().renameat(dir, target.c_str(), dir, aside.c_str()) != 0) return {errno};
        if (holds(key, {.written = written}, versionAt(key, dir, aside, largestOwn)) != Holds::Own) {
            // Another program's file, renamed over the name meanwhile: back, unless a newer one has it (then it stays,
            // named by the recovery as no temporary of the writer's).
            renameNoReplace(dir, aside.c_str(), target.c_str());
        } else if (const Removal removal = removeHolding({&key, 1}, dir, aside, largestOwn, Holds::Own);
                   removal.outcome != Removal::Outcome::Removed && removal.outcome != Removal::Outcome::Gone) {
            back.keptAs = aside;
        }
    } catch (...) {
        return {ENOMEM};  // or no random bytes: the save stays at the name
    }
    // A second name of the file where it went, unless that name went meanwhile (a holder's, at its close).
    if (namesOf(dir, anchor).value_or(0) >= 2) sys().unlinkat(dir, anchor.c_str(), 0);
    else removeHolding({&key, 1}, dir, anchor, largestOwn, Holds::Basis);
    return back;
}

void prepareToPutBack(Temporary& temporary, std::uint64_t displacedCode) {
    const SwapRecord record{temporary.writtenCode_, temporary.record_->basis, displacedCode};
    const std::string rearmed = names::withSwapRecord(temporary.key(), temporary.name_, record);
    if (sys().renameat(temporary.dirFd_, temporary.name_.c_str(), temporary.dirFd_, rearmed.c_str()) != 0) {
        throw IoError("Could not prepare to put back another program's version of", temporary.targetPath(), errno);
    }
    temporary.name_ = rearmed;
    temporary.record_ = record;
}

void syncDirectory(int dirFd, const std::filesystem::path& folder) {
    if (sys().fsync(dirFd) != 0) throw IoError("Could not flush the folder", folder, errno);
    directorySyncs.fetch_add(1, std::memory_order_relaxed);
}

void replaceFile(const std::filesystem::path& file, std::string_view contents) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const UniqueFd dir = openDirectory(folder.c_str());
    if (!dir) throw IoError("Could not open the folder", folder, errno);
    const std::string name = file.filename().string();
    Temporary temporary =
        writeTemporary(temporaryKey(), dir.get(), folder, name, contents, replacementMode(dir.get(), name.c_str()));
    const Temporary* const written[] = {&temporary};
    syncContents(written);
    place(temporary, Placement::Replace);
    syncDirectory(dir.get(), folder);
}

}  // namespace files
