#pragma once
// A file's new contents written beside it under a hidden temporary name, before they are made
// durable and renamed into place (replace.hpp). A temporary holds no descriptor once written,
// so a writer may hold as many as it likes.
//
// Who removes a temporary: its holder, when it lets go of it unplaced; and, for those a killed
// writer left behind, removeStaleTemporaries, called only by a process that holds the lock its
// writers write under (the registry's, the address book's), so that no running writer's
// temporary is ever taken for stale.
//
// Names: "." + target + ".tmp-" + twelve characters of [0-9a-v]. Hidden (a leading '.'), so no
// reader of the folder takes one for a file of its own; temporaryTarget() reads the target back,
// and also accepts the 36-character suffixes (UUIDs) that temporaries were once given.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_stamp.hpp"

namespace files {

enum class Placement;  // replace.hpp
enum class Exchanged;  // replace.hpp

class Temporary {
public:
    Temporary() = default;  // holds nothing
    // The moved-from temporary holds nothing.
    Temporary(Temporary&& other) noexcept;
    // Discards the temporary held before taking `other`'s.
    Temporary& operator=(Temporary&& other) noexcept;
    // Discards a temporary that was never placed.
    ~Temporary() { discard(); }

    explicit operator bool() const noexcept { return !name_.empty(); }
    // Its own hidden entry in folder().
    const std::string& name() const noexcept { return name_; }
    const std::filesystem::path& folder() const noexcept { return folder_; }
    std::filesystem::path targetPath() const { return folder_ / target_; }
    // The directory it is in, open (not owned: the directory outlives its temporaries).
    int dirFd() const noexcept { return dirFd_; }
    // The file as written: its device and inode (which the rename keeps), size and times.
    const FileStamp& written() const noexcept { return written_; }

    // Removes the temporary and lets go of it; nothing of it reaches the target. One that cannot
    // be removed is left for removeStaleTemporaries.
    void discard() noexcept;

private:
    friend Temporary writeTemporary(int, const std::filesystem::path&, std::string_view, std::string_view, mode_t);
    friend bool place(Temporary&, Placement);
    friend Exchanged exchange(Temporary&);

    int dirFd_ = -1;
    std::filesystem::path folder_;
    std::string target_;
    std::string name_;  // empty when nothing is held
    FileStamp written_;
};

// Writes `contents` to a new temporary for `target` (an entry name, no '/') in the directory
// open as `dirFd` (named `folder` in errors), created with `mode` whatever the umask. Neither
// the directory's path nor any symbolic link is followed. Throws IoError, leaving nothing.
Temporary writeTemporary(int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode);

// The target of a temporary's entry name; nullopt for any other name.
std::optional<std::string_view> temporaryTarget(std::string_view entryName);

// Removes the temporaries in the directory open as `dirFd` whose target `wanted` accepts:
// regular files only, never a link. The caller holds the lock that every writer of these
// temporaries writes under (see above). Returns how many it removed. Failures are passed over:
// what is left is clutter for the next time, never data.
std::size_t removeStaleTemporaries(int dirFd, const std::function<bool(std::string_view target)>& wanted) noexcept;

}  // namespace files
