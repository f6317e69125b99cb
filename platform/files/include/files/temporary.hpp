#pragma once
// A file's new contents written beside it under a hidden temporary name, before they are made
// durable and renamed into place (replace.hpp). While its writer holds it, a temporary is
// locked (flock on its descriptor), so a cleaner can tell a temporary a running writer still
// owns from one a killed writer left behind: it removes only those it can lock.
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

#include "files/unique_fd.hpp"

namespace files {

enum class Placement;  // replace.hpp

class Temporary {
public:
    Temporary() = default;  // holds nothing
    // The moved-from temporary holds nothing (its descriptor goes with the move).
    Temporary(Temporary&& other) noexcept = default;
    // Discards the temporary held before taking `other`'s.
    Temporary& operator=(Temporary&& other) noexcept;
    // Discards a temporary that was never placed.
    ~Temporary() { discard(); }

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }
    // Its own hidden entry in folder().
    const std::string& name() const noexcept { return name_; }
    const std::filesystem::path& folder() const noexcept { return folder_; }
    std::filesystem::path targetPath() const { return folder_ / target_; }
    // Open for writing and locked for as long as the temporary is held.
    int fd() const noexcept { return fd_.get(); }
    // The file system it is on.
    dev_t device() const noexcept { return device_; }

    // Removes the temporary and lets go of it; nothing of it reaches the target. A temporary
    // that cannot be removed is left, unlocked, for removeStaleTemporaries.
    void discard() noexcept;

private:
    friend Temporary writeTemporary(int, const std::filesystem::path&, std::string_view, std::string_view, mode_t);
    friend bool place(Temporary&, Placement);

    int dirFd_ = -1;  // not owned: the directory outlives the temporaries written in it
    std::filesystem::path folder_;
    std::string target_;
    std::string name_;
    dev_t device_ = 0;
    UniqueFd fd_;
};

// Writes `contents` to a new temporary for `target` (an entry name, no '/') in the directory
// open as `dirFd` (named `folder` in errors), created with `mode` whatever the umask. Neither
// the directory's path nor any symbolic link is followed. Throws IoError, leaving nothing.
Temporary writeTemporary(int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode);

// The target of a temporary's entry name; nullopt for any other name.
std::optional<std::string_view> temporaryTarget(std::string_view entryName);

// Removes the temporaries in the directory open as `dirFd` whose target `wanted` accepts and that
// no writer holds (those it can lock); regular files only, never a link. Returns how many it
// removed. Failures are passed over: what is left is clutter for the next time, never data.
std::size_t removeStaleTemporaries(int dirFd, const std::function<bool(std::string_view target)>& wanted) noexcept;

}  // namespace files
