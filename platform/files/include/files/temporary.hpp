#pragma once
// A file's new contents written beside it under a hidden temporary name, before they are made
// durable and renamed into place (replace.hpp). A temporary holds no descriptor once written,
// so a writer may hold as many as it likes.
//
// Who removes a temporary: its holder, when it lets go of it unplaced; and, for those a killed
// writer left behind, recoverStaleTemporaries (recovery.hpp), called only by a process that
// holds the lock its writers write under (the registry's, the address book's), so that no
// running writer's temporary is ever taken for stale.
//
// Names: "." + target + ".tmp-" + twelve characters of [0-9a-v]. Hidden (a leading '.'), so no
// reader of the folder takes one for a file of its own. A temporary about to be swapped with
// its target (exchange, replace.hpp) is first renamed to carry its swap record: "-" and two
// codes of thirteen characters, of the file it holds as written and of the file it was built
// on, the one it is to displace (swapCode). After a swap its name holds what was displaced; the
// record tells what a killed writer left there: its own contents, the file its save was built
// on, or a file another program put at the target in the instant before (recovery.hpp).
// parseTemporaryName reads a name back, and also accepts the 36-character suffixes (UUIDs)
// that temporaries were once given.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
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
    const std::string& target() const noexcept { return target_; }
    std::filesystem::path targetPath() const { return folder_ / target_; }
    std::filesystem::path path() const { return folder_ / name_; }
    // The directory it is in, open (not owned: the directory outlives its temporaries).
    int dirFd() const noexcept { return dirFd_; }
    // The file as written: its device and inode (which a rename keeps), size and times.
    const FileStamp& written() const noexcept { return written_; }

    // Removes the temporary and lets go of it; nothing of it reaches the target. One that cannot
    // be removed is left for recoverStaleTemporaries.
    void discard() noexcept;
    // Lets go of the temporary and leaves it where it is: after a swap it may hold another
    // program's file, which nothing of this process may remove (recoverStaleTemporaries puts it
    // back). Returns where it is left.
    std::filesystem::path keep() noexcept;

private:
    friend Temporary writeTemporary(int, const std::filesystem::path&, std::string_view, std::string_view, mode_t);
    friend bool place(Temporary&, Placement);
    friend Exchanged exchange(Temporary&, const FileStamp&);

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

// The code of a file's identity in a swap record: of its inode, size and modification time,
// which a rename keeps (FileStamp::sameButMoved).
std::uint64_t swapCode(const FileStamp& stamp) noexcept;

// What a temporary's name says.
struct TemporaryName {
    std::string_view target;
    struct SwapRecord {
        std::uint64_t written;  // swapCode of the temporary's own file as written
        std::uint64_t basis;    // swapCode of the file it was to displace
    };
    std::optional<SwapRecord> swap;  // none until the temporary was about to be swapped
};

// The target and swap record of a temporary's entry name; nullopt for any other name.
std::optional<TemporaryName> parseTemporaryName(std::string_view entryName);

}  // namespace files
