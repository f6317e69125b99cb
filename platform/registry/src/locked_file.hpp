#pragma once
// The registry file on disk: whole-file reads and atomic replacement, serialised between
// processes by flock on the sibling "<file>.lock" (so the lock survives the file's replacement).

#include <filesystem>
#include <optional>
#include <string>

#include "files/unique_fd.hpp"

namespace registry::detail {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    // Shared: when the folder or the lock file cannot be made (a read-only place), holds no lock;
    // readers stay safe because writers only ever rename a complete file into place.
    // Exclusive: creates the folders and the lock file; raises 75 when it cannot.
    FileLock(const std::filesystem::path& file, Mode mode);

private:
    files::UniqueFd fd_;  // closing it releases the lock
};

// The whole file; nullopt when it does not exist. Raises 75 when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);
// The rest of the open file `fd` (named `file` in errors). Raises 75 when it cannot be read.
std::string readAll(int fd, const std::filesystem::path& file);
// Raises 75: `what` "<path>": the system's text for `error`.
[[noreturn]] void raiseIo(const std::string& what, const std::filesystem::path& path, int error);

// Replaces `file` with `content` durably (files::replaceFile), keeping an existing file's
// permissions, a new file 0600. Raises 75 on failure, naming the file and the cause, the old file
// untouched. Call it only under the exclusive lock.
void replaceFile(const std::filesystem::path& file, const std::string& content);

// Removes the temporaries replaceFile leaves when its process dies before the rename
// (files::recoverStaleTemporaries, for `file` only): a writer makes one only under the exclusive
// lock, so under that lock, the only place to call this, every one is stale. Failures are ignored.
void removeStaleTemporaries(const std::filesystem::path& file) noexcept;

}  // namespace registry::detail
