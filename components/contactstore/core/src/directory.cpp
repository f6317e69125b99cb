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
#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/replace.hpp"
#include "files/system_calls.hpp"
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
    files::UniqueFd fd = files::openDirectory(path.c_str());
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
    if (files::sys().fstat(fd_.get(), &st) != 0) failIo("Could not inspect", path_.string(), errno);
    return {st.st_dev, st.st_ino};
}

bool Directory::isRemoved() const {
    struct stat st {};
    return files::sys().fstat(fd_.get(), &st) != 0 || st.st_nlink == 0;
}

std::vector<DirectoryEntry> Directory::entries() const {
    // A descriptor of its own, so that listing never moves a position another listing uses.
    files::UniqueFd listFd = files::openDirectory(fd_.get(), ".");
    if (!listFd) failIo("Could not list", path_.string(), errno);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd.get()), &::closedir);
    if (!dir) failIo("Could not list", path_.string(), errno);
    listFd.release();  // the stream owns it now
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
                if (files::sys().fstatat(fd_.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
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
    files::UniqueFd fd = files::openDirectory(fd_.get(), child.c_str(), false);
    if (!fd) {
        const int error = errno;
        struct stat st {};
        if (error == ELOOP ||
            (files::sys().fstatat(fd_.get(), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))) {
            fail(err::FileAccess, "\"" + pathOf(name) + "\" is a symbolic link, which the contact store does not follow");
        }
        if (error == ENOTDIR) fail(err::FileAccess, "\"" + pathOf(name) + "\" is not a directory");
        failIo("Could not open the folder", pathOf(name), error);
    }
    return Directory(std::move(fd), path_ / child);
}

bool Directory::makeChild(std::string_view name) const {
    const std::string child(name);
    if (files::sys().mkdirat(fd_.get(), child.c_str(), 0700) == 0) return true;
    if (errno == EEXIST) return false;
    failIo("Could not create the folder", pathOf(name), errno);
}

files::Temporary Directory::writeTemporary(std::string_view name, std::string_view contents,
                                           files::Placement placement) const {
    const std::string entry(name);
    // Contacts are personal data: a new file is readable by its owner only.
    const mode_t permissions =
        placement == files::Placement::Replace ? files::replacementMode(fd_.get(), entry.c_str()) : 0600;
    try {
        return files::writeTemporary(fd_.get(), path_, entry, contents, permissions);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

FileRead Directory::readFile(std::string_view name, std::size_t limit) const {
    const std::string file(name);
    FileRead out;
    const auto unusable = [&](std::string problem) {
        out.outcome = FileRead::Outcome::Unusable;
        out.problem = std::move(problem);
        return std::move(out);
    };
    const auto failed = [&](const char* what, int error) {
        out.outcome = FileRead::Outcome::Failed;
        out.problem = "Could not " + std::string(what) + " the contact file \"" + pathOf(name) + "\": " +
                      files::errorText(error);
        return std::move(out);
    };
    const auto tooLarge = [&] { return unusable("is larger than any contact card (over " + sizeText(limit) + ")"); };

    const std::int64_t readStart = files::realTimeNow();
    struct stat st {};
    // Non-blocking stays on: it changes nothing for a regular file, and saves clearing it.
    const files::UniqueFd fd = files::openRegular(fd_.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &st);
    if (!fd) {
        switch (errno) {
            case ENOENT: return out;
            case ELOOP: return unusable("is a symbolic link, which the contact store does not follow");
            case files::kNotRegularFile: return unusable("is not a regular file");
            default: return failed("open", errno);
        }
    }
    out.stamp = files::FileStamp::of(st);
    out.settled = out.stamp.settledBy(readStart);
    if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
    out.text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    if (const int error = files::readRest(fd.get(), out.text, limit)) {
        out.text.clear();
        if (error == EFBIG) return tooLarge();  // it grew while being read
        return failed("read", error);
    }
    out.outcome = FileRead::Outcome::Read;
    return out;
}

std::optional<files::FileStamp> Directory::stampOf(std::string_view name) const {
    struct stat st {};
    if (files::sys().fstatat(fd_.get(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return files::FileStamp::of(st);
    }
    if (errno == ENOENT) return std::nullopt;
    failIo("Could not inspect", pathOf(name), errno);
}

files::Recovery Directory::recoverStaleTemporaries() const noexcept {
    return files::recoverStaleTemporaries(fd_.get(), isItemFileName);
}

void Directory::sync() const {
    try {
        files::syncDirectory(fd_.get(), path_);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

}  // namespace contactstore
