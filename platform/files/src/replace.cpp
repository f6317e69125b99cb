#include "files/replace.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "files/io_error.hpp"

namespace files {
namespace {

std::atomic<std::uint64_t> fileSyncs{0};
std::atomic<std::uint64_t> directorySyncs{0};
std::atomic<std::uint64_t> fileSystemSyncs{0};

}  // namespace

SyncCounts syncCounts() noexcept { return {fileSyncs.load(), directorySyncs.load(), fileSystemSyncs.load()}; }

void syncContents(std::span<const Temporary* const> temporaries) {
    if (temporaries.size() > kSyncFileSystemFrom) {
        std::vector<dev_t> synced;
        for (const Temporary* t : temporaries) {
            if (std::find(synced.begin(), synced.end(), t->device()) != synced.end()) continue;
            if (::syncfs(t->fd()) != 0) throw IoError("Could not flush the file system holding", t->folder(), errno);
            fileSystemSyncs.fetch_add(1, std::memory_order_relaxed);
            synced.push_back(t->device());
        }
        return;
    }
    for (const Temporary* t : temporaries) {
        if (::fsync(t->fd()) != 0) throw IoError("Could not flush the new contents of", t->targetPath(), errno);
        fileSyncs.fetch_add(1, std::memory_order_relaxed);
    }
}

bool place(Temporary& temporary, Placement placement) {
    const int dir = temporary.dirFd_;
    const char* from = temporary.name_.c_str();
    const char* to = temporary.target_.c_str();
    if (placement == Placement::Replace) {
        if (::renameat(dir, from, dir, to) != 0) {
            throw IoError("Could not put the new contents in place of", temporary.targetPath(), errno);
        }
    } else if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) {
            throw IoError("Could not put the new file in place at", temporary.targetPath(), errno);
        }
        // A file system without RENAME_NOREPLACE: a hard link fails the same way when the name
        // is taken (a link there included: linkat never follows the new name).
        if (::linkat(dir, from, dir, to, 0) != 0) {
            if (errno == EEXIST) return false;
            throw IoError("Could not put the new file in place at", temporary.targetPath(), errno);
        }
        ::unlinkat(dir, from, 0);
    }
    // Unlocked only now that the temporary's name is gone.
    temporary.fd_.reset();
    return true;
}

void syncDirectory(int dirFd, const std::filesystem::path& folder) {
    if (::fsync(dirFd) != 0) throw IoError("Could not flush the folder", folder, errno);
    directorySyncs.fetch_add(1, std::memory_order_relaxed);
}

void replaceFile(const std::filesystem::path& file, std::string_view contents, mode_t mode) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) throw IoError("Could not open the folder", folder, errno);
    Temporary temporary = writeTemporary(dir.get(), folder, file.filename().string(), contents, mode);
    const Temporary* const written[] = {&temporary};
    syncContents(written);
    place(temporary, Placement::Replace);
    syncDirectory(dir.get(), folder);
}

}  // namespace files
