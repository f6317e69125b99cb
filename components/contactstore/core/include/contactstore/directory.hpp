#pragma once
// One directory held open by its descriptor, and the file operations of the store inside it. Every name given here is
// one entry of this directory, reached with openat/renameat on the descriptor and never through a symbolic link: an
// entry that is a link is reported as one, never read, written or descended into. (The directory itself may be reached
// through links when opened by path: where the address book lives is the user's choice.) A file is written as a
// temporary beside its entry (files/temporary.hpp), which the caller makes durable and renames into place
// (files/replace.hpp).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_stamp.hpp"
#include "files/read_file.hpp"
#include "files/listing.hpp"
#include "files/replace.hpp"
#include "files/temporary.hpp"
#include "files/unique_fd.hpp"

namespace contactstore {

using EntryKind = files::ListedEntry::Kind;
using DirectoryEntry = files::ListedEntry;

// What reading one file of a directory gave, judged by the state after the read (files::readRegularFile).
struct FileRead : files::TextAsRead {
    enum class Outcome {
        Read,      // `text` holds the whole file
        Missing,   // no entry of that name
        Unusable,  // not a file the store uses (a link, a FIFO or device, over the size limit): `problem` says which
        Failed,    // the system could not read it (an I/O or permission error): `problem` says what failed and why
    };
    // `stamp` is of the file read (Read, and Unusable for a file over the size limit).
    Outcome outcome = Outcome::Missing;
    std::string problem;

    // A file opened that reads as no usable card (no valid one, or over the size limit) may be caught in the middle of
    // a rewrite in place when the stamp cannot vouch for the read: once the stamp has settled, a second read may find
    // it whole. A link or a FIFO is what it is.
    bool mayBeMidRewrite() const { return stamp.inode != 0 && !settled; }
};

class Directory {
public:
    // Opens the directory at `path`; raises err::FileAccess ("... is not a directory") when it is missing or not a
    // directory.
    static Directory open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_.get(); }
    // Device and inode: the same directory reached by two paths has one identity.
    std::pair<dev_t, ino_t> identity() const;
    // True once the directory has been removed (it can then hold nothing new).
    bool isRemoved() const;

    // The file system's time in this directory now (files::fileSystemNow), which from then on is what the stamps of
    // reads and listings here are judged by; nothing when it cannot be had. Until it is first asked, the first read or
    // listing asks it.
    std::optional<std::int64_t> fileSystemNow() const;
    // The file system's time last asked (asked now the first time): taken before every read and listing judged by it.
    // An older one only judges fewer of them settled.
    std::optional<std::int64_t> timeReference() const;

    // Every entry but "." and "..", in no particular order, and whether the listing is settled (files::listDirectory,
    // by the file system's time last asked); raises err::FileAccess.
    files::Listing list() const;
    std::vector<DirectoryEntry> entries() const { return list().entries; }

    // The sub-directory `name`. Raises err::FileAccess when it cannot be opened, saying so plainly when the entry is a
    // symbolic link or not a directory.
    Directory openChild(std::string_view name) const;
    // Creates the sub-directory `name` (mode 0700); false when an entry of that name exists. Raises err::FileAccess for
    // any other failure.
    bool makeChild(std::string_view name) const;

    // A temporary holding `contents` for the entry `name` (files::writeTemporary), named with `key`, to be put in place
    // as `placement` says: a new file is 0600; a replacement takes the permissions files::replacementMode gives. Raises
    // err::FileAccess, leaving nothing behind.
    files::Temporary writeTemporary(const files::CodeKey& key, std::string_view name, std::string_view contents,
                                    files::Placement placement) const;

    // Reads the regular file `name` when it holds at most `limit` bytes (files::readRegularFile), by the file system's
    // time last asked.
    FileRead readFile(std::string_view name, std::size_t limit) const;

    // The stamp of the entry `name` (not following a link); nullopt when there is none. Raises err::FileAccess when the
    // system cannot tell.
    std::optional<files::FileStamp> stampOf(std::string_view name) const;

    // Makes this directory's entries durable. Raises err::FileAccess.
    void sync() const;

private:
    Directory(files::UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    std::string pathOf(std::string_view name) const;

    files::UniqueFd fd_;
    std::filesystem::path path_;
    mutable std::optional<std::int64_t> timeReference_;
    mutable bool timeAsked_ = false;
};

// True for the names of item files: "<name>.vcf", the extension in any letter case, not hidden.
bool isItemFileName(std::string_view name);

}  // namespace contactstore
