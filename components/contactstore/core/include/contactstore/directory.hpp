#pragma once
// One directory held open by its descriptor, and the file operations of the store inside it.
// Every name given here is one entry of this directory, reached with openat/renameat on the
// descriptor and never through a symbolic link: an entry that is a link is reported as one,
// never read, written or descended into. (The directory itself may be reached through links
// when opened by path: where the address book lives is the user's choice.)
//
// A file is written as a temporary beside its entry (files/temporary.hpp), which the caller makes
// durable and renames into place (files/replace.hpp), so that neither a reader, nor a killed
// writer, nor a crash of the machine ever finds an item torn or empty.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/replace.hpp"
#include "files/temporary.hpp"
#include "files/unique_fd.hpp"

namespace contactstore {

enum class EntryKind { Directory, Regular, SymbolicLink, Other };

struct DirectoryEntry {
    std::string name;
    EntryKind kind;
};

// A file's text, or why it was not read (`problem` not empty).
struct FileText {
    std::string text;
    std::string problem;
};

class Directory {
public:
    // Opens the directory at `path`; raises err::FileAccess ("... is not a directory") when
    // it is missing or not a directory.
    static Directory open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_.get(); }
    // Device and inode: the same directory reached by two paths has one identity.
    std::pair<dev_t, ino_t> identity() const;
    // True once the directory has been removed (it can then hold nothing new).
    bool isRemoved() const;

    // Every entry but "." and "..", in no particular order; raises err::FileAccess.
    std::vector<DirectoryEntry> entries() const;

    // The sub-directory `name`. Raises err::FileAccess when it cannot be opened, saying so
    // plainly when the entry is a symbolic link or not a directory.
    Directory openChild(std::string_view name) const;
    // Creates the sub-directory `name` (mode 0700); false when an entry of that name exists.
    // Raises err::FileAccess for any other failure.
    bool makeChild(std::string_view name) const;

    // A temporary holding `contents` for the entry `name` (files::writeTemporary), to be put in
    // place as `placement` says: a new file is 0600; a replacement takes the permissions of the
    // regular file it replaces, else 0600 (a link or other entry there is replaced, never
    // written through). Raises err::FileAccess, leaving nothing behind.
    files::Temporary writeTemporary(std::string_view name, std::string_view contents,
                                    files::Placement placement) const;

    // Reads the regular file `name` when it holds at most `limit` bytes. A symbolic link,
    // anything but a regular file, a larger file (judged before reading it) or a read error
    // gives the problem instead.
    FileText readFile(std::string_view name, std::size_t limit) const;

    // Removes the temporaries of item files that no running save holds: those a killed save
    // left behind (a partial new card, or a whole one that was never put in place).
    void removeStaleTemporaries() const noexcept;

    // Makes this directory's entries durable. Raises err::FileAccess.
    void sync() const;

private:
    Directory(files::UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    std::string pathOf(std::string_view name) const;

    files::UniqueFd fd_;
    std::filesystem::path path_;
};

// True for the names of item files: "<name>.vcf", the extension in any letter case, not hidden.
bool isItemFileName(std::string_view name);

}  // namespace contactstore
