/*
 * Writes a file through a hidden temporary in the same folder, flushed to disk before it takes the
 * target's name, so the target holds either its old or its new whole contents; and reads a whole
 * file back. Replacing keeps the old file's permissions; creating gives the new file owner-only
 * permissions and never replaces an existing one.
 */
#include "contactstore/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "contactstore/errors.hpp"
#include "contactstore/uid.hpp"

namespace contactstore {
namespace {

// Closes on destruction; release hands the descriptor over so its close can be checked.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void writeAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        // Short writes continue from where they stopped; EINTR retries.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failIo("Could not write", path, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Renames without replacing; falls back to link+unlink where the file system has no
// RENAME_NOREPLACE. Returns false when the target exists.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EEXIST means the target exists; EINVAL or ENOSYS falls back to link, which also refuses an
    // existing target.
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) failIo("Could not rename the temporary file to", to, errno);
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        failIo("Could not link the temporary file to", to, errno);
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, WriteMode mode) {
    // A bare file name means the current folder, which is flushed after the rename.
    const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    const std::string targetText = target.string();
    // Hidden, so that no reader of the folder takes it for an item.
    std::string tempName(".");
    // newUid makes the temporary's name distinct; O_EXCL below fails rather than reuse a file.
    tempName.append(target.filename().string()).append(".tmp-").append(newUid());
    const std::string temp = (dir / tempName).string();

    // Contacts are personal data: a new file is readable by its owner only; a replaced
    // file keeps its permissions.
    mode_t permissions = 0600;
    struct stat existing {};
    // stat follows a symbolic link, so the mode is that of the file it leads to; a missing target
    // keeps 0600.
    if (mode == WriteMode::Replace && ::stat(targetText.c_str(), &existing) == 0) {
        permissions = existing.st_mode & 07777;
    }
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions));
    if (fd.get() < 0) failIo("Could not create", temp, errno);
    bool renamed = false;
    try {
        // Set explicitly because the umask can narrow the mode given to open.
        if (::fchmod(fd.get(), permissions) != 0) failIo("Could not set the permissions of", temp, errno);
        writeAll(fd.get(), contents, temp);
        // Flushed before the rename, so the target never names contents not yet on disk.
        if (::fsync(fd.get()) != 0) failIo("Could not flush", temp, errno);
        // release so the destructor does not close again, and a failed close is seen.
        if (::close(fd.release()) != 0) failIo("Could not close", temp, errno);
        if (mode == WriteMode::Replace) {
            if (::rename(temp.c_str(), targetText.c_str()) != 0) failIo("Could not replace", targetText, errno);
            renamed = true;
        } else {
            renamed = renameNoReplace(temp, targetText);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        // Any failure removes the temporary and rethrows.
        throw;
    }
    // The target already existed: it is left untouched and false is returned.
    if (!renamed) {
        ::unlink(temp.c_str());
        return false;
    }
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Flushing the folder makes the new name itself durable.
    if (dirFd.get() < 0 || ::fsync(dirFd.get()) != 0) failIo("Could not flush the directory", dir.string(), errno);
    return true;
}

std::string readWholeFile(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) failIo("Could not open", path.string(), errno);
    std::string out;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            failIo("Could not read", path.string(), errno);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace contactstore
