#include "contactstore/directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "contactstore/errors.hpp"
#include "contactstore/uid.hpp"

namespace contactstore {
namespace {

std::atomic<std::uint64_t> fileSyncs{0};
std::atomic<std::uint64_t> directorySyncs{0};
std::atomic<std::uint64_t> fileSystemSyncs{0};

void writeAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failIo("Could not write", path, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

EntryKind kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISLNK(mode)) return EntryKind::SymbolicLink;
    return EntryKind::Other;
}

std::string sizeText(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

SyncCounts syncCounts() { return {fileSyncs.load(), directorySyncs.load(), fileSystemSyncs.load()}; }

Directory Directory::open(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) {
            fail(err::FileAccess, "The contacts folder \"" + path.string() + "\" is not a directory");
        }
        failIo("Could not open the contacts folder", path.string(), errno);
    }
    return Directory(std::move(fd), path);
}

std::string Directory::pathOf(std::string_view name) const { return (path_ / std::string(name)).string(); }

std::pair<dev_t, ino_t> Directory::identity() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) failIo("Could not inspect", path_.string(), errno);
    return {st.st_dev, st.st_ino};
}

bool Directory::isRemoved() const {
    struct stat st {};
    return ::fstat(fd_.get(), &st) != 0 || st.st_nlink == 0;
}

std::vector<DirectoryEntry> Directory::entries() const {
    // A descriptor of its own, so that listing never moves a position another listing uses.
    const int listFd = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) failIo("Could not list", path_.string(), errno);
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int error = errno;
        ::close(listFd);
        failIo("Could not list", path_.string(), error);
    }
    std::vector<DirectoryEntry> out;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            error = errno;
            break;
        }
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        EntryKind kind = EntryKind::Other;
        switch (e->d_type) {
            case DT_DIR: kind = EntryKind::Directory; break;
            case DT_REG: kind = EntryKind::Regular; break;
            case DT_LNK: kind = EntryKind::SymbolicLink; break;
            case DT_UNKNOWN: {
                struct stat st {};
                if (::fstatat(fd_.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
                kind = kindOf(st.st_mode);
                break;
            }
            default: break;
        }
        out.push_back({name, kind});
    }
    ::closedir(dir);
    if (error != 0) failIo("Could not list", path_.string(), error);
    return out;
}

Directory Directory::openChild(std::string_view name) const {
    const std::string child(name);
    UniqueFd fd(::openat(fd_.get(), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        struct stat st {};
        if (error == ELOOP ||
            (::fstatat(fd_.get(), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))) {
            fail(err::FileAccess, "\"" + pathOf(name) + "\" is a symbolic link, which the contact store does not follow");
        }
        if (error == ENOTDIR) fail(err::FileAccess, "\"" + pathOf(name) + "\" is not a directory");
        failIo("Could not open the folder", pathOf(name), error);
    }
    return Directory(std::move(fd), path_ / child);
}

bool Directory::makeChild(std::string_view name) const {
    const std::string child(name);
    if (::mkdirat(fd_.get(), child.c_str(), 0700) == 0) return true;
    if (errno == EEXIST) return false;
    failIo("Could not create the folder", pathOf(name), errno);
}

bool Directory::writeFile(std::string_view name, std::string_view contents, WriteMode mode) const {
    const std::string target(name);
    // Hidden, so that no reader of the folder takes it for an item.
    std::string temp(".");
    temp.append(target).append(".tmp-").append(newUid());

    // Contacts are personal data: a new file is readable by its owner only; a replaced
    // regular file keeps its permissions (never those of a link's target).
    mode_t permissions = 0600;
    struct stat existing {};
    const bool replacesFile = mode == WriteMode::Replace &&
                              ::fstatat(fd_.get(), target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISREG(existing.st_mode);
    if (replacesFile) permissions = existing.st_mode & 07777;
    UniqueFd fd(::openat(fd_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) failIo("Could not create", pathOf(temp), errno);
    bool renamed = false;
    bool linked = false;  // the temporary name is still there beside the target (a link or the old file)
    try {
        // Created 0600 less what the umask (or a default ACL) withholds; set only when that is
        // not already the mode wanted, as for a new item it mostly is: a chmod costs the file
        // system a journalled inode update, looking costs nothing.
        struct stat created {};
        if (::fstat(fd.get(), &created) != 0 || (created.st_mode & 07777) != permissions) {
            if (::fchmod(fd.get(), permissions) != 0) failIo("Could not set the permissions of", pathOf(temp), errno);
        }
        writeAll(fd.get(), contents, pathOf(temp));
        if (::close(fd.release()) != 0) failIo("Could not close", pathOf(temp), errno);
        if (mode == WriteMode::Replace) {
            // Swapped rather than renamed over: the name turns to the new file just as atomically,
            // but ext4 does not then write the new file out at once (its guard for programs that
            // replace files without syncing them; this store syncs its files when the folder is
            // released), which made a replacement cost twice a creation. The old file, now under
            // the temporary name, is removed below; a kill in between leaves it hidden there.
            // Only a regular file is swapped; anything else, and wherever the swap is not to be
            // had (a file system without it), renameat replaces the entry itself: a link there is
            // replaced, its target untouched.
            if (replacesFile && ::renameat2(fd_.get(), temp.c_str(), fd_.get(), target.c_str(), RENAME_EXCHANGE) == 0) {
                linked = true;
            } else if (::renameat(fd_.get(), temp.c_str(), fd_.get(), target.c_str()) != 0) {
                failIo("Could not replace", pathOf(name), errno);
            }
            renamed = true;
        } else if (::renameat2(fd_.get(), temp.c_str(), fd_.get(), target.c_str(), RENAME_NOREPLACE) == 0) {
            renamed = true;
        } else if (errno != EEXIST) {
            if (errno != EINVAL && errno != ENOSYS) failIo("Could not rename the temporary file to", pathOf(name), errno);
            // A file system without RENAME_NOREPLACE: a hard link fails the same way when the
            // name is taken (a link there included: linkat never follows the new name).
            if (::linkat(fd_.get(), temp.c_str(), fd_.get(), target.c_str(), 0) == 0) {
                renamed = linked = true;
            } else if (errno != EEXIST) {
                failIo("Could not link the temporary file to", pathOf(name), errno);
            }
        }
    } catch (...) {
        ::unlinkat(fd_.get(), temp.c_str(), 0);
        throw;
    }
    if (linked || !renamed) ::unlinkat(fd_.get(), temp.c_str(), 0);
    return renamed;
}

FileText Directory::readFile(std::string_view name, std::size_t limit) const {
    const std::string file(name);
    const auto tooLarge = [&] {
        return FileText{{}, "is larger than any contact card (over " + sizeText(limit) + ")"};
    };
    // Judged before it is opened, so that a device or FIFO under an item's name is never
    // opened at all; checked again on the open file, which may have been swapped meanwhile.
    const auto judge = [&](const struct stat& st) -> std::optional<FileText> {
        if (S_ISLNK(st.st_mode)) return FileText{{}, "is a symbolic link, which the contact store does not follow"};
        if (!S_ISREG(st.st_mode)) return FileText{{}, "is not a regular file"};
        if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
        return std::nullopt;
    };
    struct stat st {};
    if (::fstatat(fd_.get(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return {{}, "could not be inspected: " + std::string(std::strerror(errno))};
    }
    if (std::optional<FileText> problem = judge(st)) return std::move(*problem);
    // Non-blocking, so that a FIFO swapped in meanwhile cannot stall the open.
    UniqueFd fd(::openat(fd_.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP) return {{}, "is a symbolic link, which the contact store does not follow"};
        return {{}, "could not be opened: " + std::string(std::strerror(errno))};
    }
    if (::fstat(fd.get(), &st) != 0) return {{}, "could not be inspected: " + std::string(std::strerror(errno))};
    if (std::optional<FileText> problem = judge(st)) return std::move(*problem);
    FileText out;
    out.text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.text.size()) {
            if (used > limit) return tooLarge();  // it grew while being read
            out.text.resize(std::min(out.text.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(fd.get(), out.text.data() + used, out.text.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {{}, "could not be read: " + std::string(std::strerror(errno))};
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > limit) return tooLarge();
    out.text.resize(used);
    return out;
}

void Directory::syncFiles(const std::vector<std::string>& names) const {
    if (names.size() > kFileSystemSyncFrom) {
        if (::syncfs(fd_.get()) != 0) failIo("Could not flush the file system holding", path_.string(), errno);
        fileSystemSyncs.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    for (const std::string& name : names) {
        UniqueFd fd(::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) {
            if (errno == ENOENT || errno == ELOOP) continue;  // replaced or removed by someone else since
            failIo("Could not open for flushing", pathOf(name), errno);
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && !S_ISREG(st.st_mode)) continue;
        if (::fsync(fd.get()) != 0) failIo("Could not flush", pathOf(name), errno);
        fileSyncs.fetch_add(1, std::memory_order_relaxed);
    }
    if (::fsync(fd_.get()) != 0) failIo("Could not flush the directory", path_.string(), errno);
    directorySyncs.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace contactstore
