#include "contactstore/directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "contactstore/errors.hpp"
#include "files/io_error.hpp"
#include "files/replace.hpp"
#include "vb/ascii.hpp"

namespace contactstore {
namespace {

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

bool isItemFileName(std::string_view name) {
    return name.size() > 4 && name.front() != '.' && vb::ascii::equalsIgnoringCase(name.substr(name.size() - 4), ".vcf");
}

Directory Directory::open(const std::filesystem::path& path) {
    files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), &::closedir);
    if (!dir) {
        const int error = errno;
        ::close(listFd);
        failIo("Could not list", path_.string(), error);
    }
    std::vector<DirectoryEntry> out;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e) {
            const int error = errno;
            if (error != 0) failIo("Could not list", path_.string(), error);
            return out;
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
}

Directory Directory::openChild(std::string_view name) const {
    const std::string child(name);
    files::UniqueFd fd(::openat(fd_.get(), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

files::Temporary Directory::writeTemporary(std::string_view name, std::string_view contents,
                                           files::Placement placement) const {
    // Contacts are personal data: a new file is readable by its owner only; a replaced regular
    // file keeps its permissions (never those of a link's target).
    mode_t permissions = 0600;
    struct stat existing {};
    if (placement == files::Placement::Replace &&
        ::fstatat(fd_.get(), std::string(name).c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode)) {
        permissions = existing.st_mode & 07777;
    }
    try {
        return files::writeTemporary(fd_.get(), path_, name, contents, permissions);
    } catch (const files::IoError& e) {
        failIo(e);
    }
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
    files::UniqueFd fd(::openat(fd_.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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

void Directory::removeStaleTemporaries() const noexcept {
    files::removeStaleTemporaries(fd_.get(), isItemFileName);
}

void Directory::sync() const {
    try {
        files::syncDirectory(fd_.get(), path_);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

}  // namespace contactstore
