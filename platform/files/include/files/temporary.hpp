#pragma once
// A file's new contents written beside it under a hidden temporary name, before they are made durable and renamed into
// place (replace.hpp). A temporary holds no descriptor once written, so a writer may hold as many as it likes. Its
// contents are written to a file with no name (O_TMPFILE), linked under its name once whole; where the file system
// cannot make such a file, it is made under its name and written there.
//
// Who removes a temporary: its holder, when it lets go of it unplaced; and, for those a killed writer left behind,
// recoverStaleTemporaries (recovery.hpp), called only by a process that holds the lock its writers write under (the
// registry's, the address book's), so that no running writer's temporary is ever taken for stale.
//
// Its name (temporary_names.hpp) carries the code of its contents under its writer's key and, once it is about to be
// swapped with its target (exchange, replace.hpp), a swap record tagged with that key: what lets the recovery prove it
// its own and tell what a swap left under it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_stamp.hpp"
#include "files/keyed_code.hpp"
#include "files/temporary_names.hpp"

namespace files {

enum class Placement;  // replace.hpp
enum class Exchanged;  // replace.hpp
struct RenamedOver;    // replace.hpp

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
    // The keyed code of what was written to it.
    std::uint64_t writtenCode() const noexcept { return writtenCode_; }
    // The key its name and codes are made with.
    const CodeKey& key() const noexcept { return *key_; }
    // The swap record its name carries once armed (before its first swap, exchange; see above).
    const std::optional<SwapRecord>& swapRecord() const noexcept { return record_; }
    bool armed() const noexcept { return record_.has_value(); }

    // Removes the temporary (one that cannot be is left for the recovery) and lets go of it. Only for one that holds
    // its own contents: what a swap displaced goes only as removeProven allows.
    void discard() noexcept;
    // Lets go of the temporary and leaves whatever its name holds where it is (after a swap, perhaps another program's
    // file, which the recovery puts back). Returns its path.
    std::filesystem::path release() noexcept;

private:
    friend Temporary writeTemporary(const CodeKey&, int, const std::filesystem::path&, std::string_view, std::string_view,
                                    mode_t);
    friend bool place(Temporary&, Placement);
    friend Exchanged exchange(Temporary&, std::uint64_t);
    friend RenamedOver renameOver(Temporary&, std::uint64_t, std::size_t);
    friend void prepareToPutBack(Temporary&, std::uint64_t);

    int dirFd_ = -1;
    std::filesystem::path folder_;
    std::string target_;
    std::string name_;  // empty when nothing is held
    FileStamp written_;
    std::optional<CodeKey> key_;
    std::uint64_t writtenCode_ = 0;  // the code of what was written
    std::optional<SwapRecord> record_;
};

// Writes `contents` to a new temporary for `target` (an entry name, no '/') in the directory open as `dirFd` (named
// `folder` in errors), named and coded with `key`, created with `mode` whatever the umask. Neither the directory's path
// nor any symbolic link is followed. Throws IoError, leaving nothing.
Temporary writeTemporary(const CodeKey& key, int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode);

}  // namespace files
