#include "files/temporary.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "files/file_stamp.hpp"
#include "files/io_error.hpp"

namespace files {
namespace {

constexpr std::string_view kMarker = ".tmp-";
constexpr std::size_t kSuffixLength = 12;
// Suffixes temporaries have had: twelve characters now, a UUID's 36 once.
constexpr std::size_t kShortestSuffix = kSuffixLength;
constexpr std::size_t kLongestSuffix = 36;
// A name taken, or a fresh temporary a cleaner got hold of first, costs one more try.
constexpr int kAttempts = 8;

std::string randomSuffix() {
    std::uint64_t bits = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&bits);
    for (std::size_t done = 0; done < sizeof bits;) {
        const ssize_t n = ::getrandom(bytes + done, sizeof bits - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("Could not draw random bytes for a temporary file name from", "getrandom", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string out(kSuffixLength, '0');
    for (char& c : out) {
        c = kDigits[bits & 31];
        bits >>= 5;
    }
    return out;
}

bool isSuffixCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'; }

// The entry `name` is still the file open as `fd`.
bool stillNamed(int dirFd, const std::string& name, int fd) {
    struct stat named {}, open {};
    return ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}

}  // namespace

Temporary& Temporary::operator=(Temporary&& other) noexcept {
    if (this != &other) {
        discard();
        dirFd_ = other.dirFd_;
        folder_ = std::move(other.folder_);
        target_ = std::move(other.target_);
        name_ = std::move(other.name_);
        device_ = other.device_;
        fd_ = std::move(other.fd_);
    }
    return *this;
}

void Temporary::discard() noexcept {
    if (!fd_) return;
    // Removed while still locked, so no cleaner can take it for stale in between.
    ::unlinkat(dirFd_, name_.c_str(), 0);
    fd_.reset();
}

Temporary writeTemporary(int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode) {
    Temporary t;
    t.dirFd_ = dirFd;
    t.folder_ = folder;
    t.target_ = std::string(target);
    const std::filesystem::path targetPath = folder / t.target_;
    struct stat created {};
    for (int attempt = 0; !t.fd_; ++attempt) {
        if (attempt == kAttempts) {
            throw IoError("Could not find a free temporary file name for", targetPath, EEXIST);
        }
        std::string name = "." + t.target_ + std::string(kMarker) + randomSuffix();
        UniqueFd fd(::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            throw IoError("Could not create a temporary file for", targetPath, errno);
        }
        // Between its creation and this lock a cleaner may have taken the new file for a stale
        // one. A cleaner removes only a file it holds locked, and before it lets go of it: so,
        // once locked, the file is ours for good when it still has a name, and gone when not.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR) continue;
            const int error = errno;
            ::unlinkat(dirFd, name.c_str(), 0);
            throw IoError("Could not lock the temporary file for", targetPath, error);
        }
        if (::fstat(fd.get(), &created) != 0) {
            const int error = errno;
            ::unlinkat(dirFd, name.c_str(), 0);
            throw IoError("Could not inspect the temporary file for", targetPath, error);
        }
        if (created.st_nlink == 0) continue;
        t.name_ = std::move(name);
        t.fd_ = std::move(fd);
    }
    t.device_ = created.st_dev;
    // Created 0600 less what the umask withholds; changed only when that is not the mode
    // wanted (for a new file it mostly is: looking costs nothing, a change an inode update).
    if ((created.st_mode & 07777) != mode && ::fchmod(t.fd(), mode) != 0) {
        throw IoError("Could not set the permissions of the new file for", targetPath, errno);
    }
    if (const int error = writeAll(t.fd(), contents)) throw IoError("Could not write the new contents of", targetPath, error);
    return t;
}

std::optional<std::string_view> temporaryTarget(std::string_view entryName) {
    if (entryName.size() < 2 || entryName.front() != '.') return std::nullopt;
    const std::size_t marker = entryName.rfind(kMarker);
    if (marker == std::string_view::npos || marker < 2) return std::nullopt;
    const std::string_view suffix = entryName.substr(marker + kMarker.size());
    if (suffix.size() < kShortestSuffix || suffix.size() > kLongestSuffix) return std::nullopt;
    for (const char c : suffix) {
        if (!isSuffixCharacter(c)) return std::nullopt;
    }
    return entryName.substr(1, marker - 1);
}

std::size_t removeStaleTemporaries(int dirFd, const std::function<bool(std::string_view target)>& wanted) noexcept {
    std::size_t removed = 0;
    try {
        // A descriptor of its own, so that listing never moves a position another listing uses.
        const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listFd < 0) return 0;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), &::closedir);
        if (!dir) {
            ::close(listFd);
            return 0;
        }
        while (const dirent* e = ::readdir(dir.get())) {
            if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
            const std::string name = e->d_name;
            const std::optional<std::string_view> target = temporaryTarget(name);
            if (!target || !wanted(*target)) continue;
            UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // Locked: its writer is gone (or has just placed it, and the name is gone with it).
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
            if (stillNamed(dirFd, name, fd.get()) && ::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
        }
    } catch (...) {
        // Out of memory part-way: the rest stays for the next time.
    }
    return removed;
}

}  // namespace files
