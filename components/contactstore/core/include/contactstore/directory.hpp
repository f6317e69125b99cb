#pragma once
// One directory held open by its descriptor, and the file operations of the store inside it.
// Every name given here is one entry of this directory, reached with openat/renameat on the
// descriptor and never through a symbolic link: an entry that is a link is reported as one,
// never read, written or descended into. (The directory itself may be reached through links
// when opened by path: where the address book lives is the user's choice.)
//
// Writes are atomic but not durable on their own: a file is written to a hidden temporary
// entry and renamed into place, so a reader or a killed writer never sees it half-written;
// making it survive a crash of the machine is the caller's batch (syncFiles).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contactstore {

// Owns one file descriptor; closes it on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

enum class WriteMode {
    Replace,    // the entry may exist and is replaced (a link is replaced, never written through)
    CreateNew,  // the entry must not exist; nothing is written when it does
};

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

// Syncs performed by this process, for tests and the bench: a save costs none; a batch costs
// one file sync per file and one directory sync, or one file-system sync for a large batch.
struct SyncCounts {
    std::uint64_t files = 0;
    std::uint64_t directories = 0;
    std::uint64_t fileSystems = 0;
};
SyncCounts syncCounts();

class Directory {
public:
    // Opens the directory at `path`; raises err::FileAccess ("... is not a directory") when
    // it is missing or not a directory.
    static Directory open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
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

    // Writes `contents` to the entry `name` atomically (see above). A new file is created
    // 0600; a replaced regular file keeps its permission bits (a replaced link or other entry
    // gives 0600). Returns false only for CreateNew when the entry exists. Raises
    // err::FileAccess on failure, leaving the entry as it was and no temporary behind.
    bool writeFile(std::string_view name, std::string_view contents, WriteMode mode) const;

    // Reads the regular file `name` when it holds at most `limit` bytes. A symbolic link,
    // anything but a regular file, a larger file (judged before reading it) or a read error
    // gives the problem instead.
    FileText readFile(std::string_view name, std::size_t limit) const;

    // Makes the named files and this directory's entries durable: one fsync per file and one
    // for the directory, or, for more than kFileSystemSyncFrom files, one sync of the whole
    // file system, which costs far less than thousands of file syncs. A name that is gone or
    // is no longer a regular file is passed over. Raises err::FileAccess on failure.
    void syncFiles(const std::vector<std::string>& names) const;
    static constexpr std::size_t kFileSystemSyncFrom = 64;

private:
    Directory(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    std::string pathOf(std::string_view name) const;

    UniqueFd fd_;
    std::filesystem::path path_;
};

}  // namespace contactstore
