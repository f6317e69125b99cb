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
// Names (spelt in temporary_names.hpp): "." + stem + ".tmp-" + twelve random characters + the
// code of its contents keyed with this user's secret (keyed_code.hpp, temporary_key.hpp). Hidden
// (a leading '.'), so no reader of the folder takes one for a file of its own. The stem is the
// target, or for a target too long to leave room for the rest within NAME_MAX, its head, a code
// of the whole target and its extension: any name a file system allows can have temporaries.
// The contents are written to a file with no name (O_TMPFILE) that is linked under its name only
// once written whole, so that a name is never seen with other contents than its code says; where
// the file system cannot make such a file, the file is made under its name and written there.
// A folder other programs or other users write too (an address book a sync tool shares) may hold
// look-alike names, or a file another program moved under a name of this writer's: the recovery
// removes an unswapped temporary only when its contents have the code its name carries under a
// key of this user's. A temporary about to be swapped with its target (exchange, replace.hpp) is
// first renamed to carry its swap record, tagged with the key: the keyed codes of its own
// contents, of the contents it was built on (the ones it is to displace), and of the file a
// swap back returns to the target. After a swap its name holds what was displaced; the record
// tells what a killed writer left there: its own contents, the file its save was built on, or a
// file another program put at the target in the instant before; and whether what the target
// holds was put there by the writer or arrived after it (recovery.hpp). Another program's file
// that lost its name to a newer one is moved to a set-aside name (".kept-"), which nothing acts
// on again.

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
    // Whether it carries a swap record: after a swap it may hold what was displaced.
    bool armed() const noexcept;

    // Removes the temporary and lets go of it; nothing of it reaches the target. One that cannot
    // be removed is left for recoverStaleTemporaries.
    void discard() noexcept;
    // Lets go of the temporary and leaves whatever its name holds where it is: after a swap that
    // may be another program's file, which nothing of this process may remove
    // (recoverStaleTemporaries puts it back). Returns its path.
    std::filesystem::path release() noexcept;

private:
    friend Temporary writeTemporary(int, const std::filesystem::path&, std::string_view, std::string_view, mode_t);
    friend bool place(Temporary&, Placement);
    friend Exchanged exchange(Temporary&, std::uint64_t);
    friend void prepareToPutBack(Temporary&, std::uint64_t);

    int dirFd_ = -1;
    std::filesystem::path folder_;
    std::string target_;
    std::string name_;  // empty when nothing is held
    FileStamp written_;
    std::uint64_t writtenCode_ = 0;  // contentCode of what was written
    std::uint64_t basisCode_ = 0;    // once armed
};

// Writes `contents` to a new temporary for `target` (an entry name, no '/') in the directory
// open as `dirFd` (named `folder` in errors), created with `mode` whatever the umask. Neither
// the directory's path nor any symbolic link is followed. Throws IoError, leaving nothing.
Temporary writeTemporary(int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode);

// The code of a file's contents in a swap record, keyed with this user's secret. Throws IoError
// when the key cannot be had.
std::uint64_t contentCode(std::string_view contents);

// What a temporary's name says.
struct TemporaryName {
    std::string_view stem;    // the target, or the stem that stands for a long one (see above)
    std::string_view random;  // what sets it apart from the other temporaries of that target
    std::uint64_t written = 0;  // contentCode of what the writer wrote to it
    struct SwapRecord {
        std::uint64_t written;  // contentCode of the temporary's own contents
        std::uint64_t basis;    // contentCode of the contents it was to displace
        // contentCode of another program's file a swap back returns to the target (`written`
        // until there is one): what the target holds then was put there, not written there since.
        std::uint64_t putBack;
    };
    std::optional<SwapRecord> swap;  // none until the temporary was about to be swapped
};

// The stem and swap record of a temporary's entry name; nullopt for a name of any other shape.
// Whether its tag passes is the recovery's to judge.
std::optional<TemporaryName> parseTemporaryName(std::string_view entryName);

}  // namespace files
