#include "files/temporary.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/random.hpp"

namespace files {
namespace {

constexpr std::string_view kMarker = ".tmp-";
constexpr std::size_t kSuffixLength = 12;
// Suffixes temporaries have had: twelve characters now, a UUID's 36 once.
constexpr std::size_t kShortestSuffix = kSuffixLength;
constexpr std::size_t kLongestSuffix = 36;
// A name taken costs one more try.
constexpr int kAttempts = 8;

std::string randomSuffix() {
    auto bits = randomValue<std::uint64_t>();
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string out(kSuffixLength, '0');
    for (char& c : out) {
        c = kDigits[bits & 31];
        bits >>= 5;
    }
    return out;
}

bool isSuffixCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'; }

}  // namespace

Temporary::Temporary(Temporary&& other) noexcept
    : dirFd_(other.dirFd_),
      folder_(std::move(other.folder_)),
      target_(std::move(other.target_)),
      name_(std::exchange(other.name_, {})),
      written_(other.written_) {}

Temporary& Temporary::operator=(Temporary&& other) noexcept {
    if (this != &other) {
        discard();
        dirFd_ = other.dirFd_;
        folder_ = std::move(other.folder_);
        target_ = std::move(other.target_);
        name_ = std::exchange(other.name_, {});
        written_ = other.written_;
    }
    return *this;
}

void Temporary::discard() noexcept {
    if (name_.empty()) return;
    ::unlinkat(dirFd_, name_.c_str(), 0);
    name_.clear();
}

Temporary writeTemporary(int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode) {
    const std::filesystem::path targetPath = folder / std::string(target);
    UniqueFd fd;
    struct stat created {};
    std::string name;
    for (int attempt = 0; !fd; ++attempt) {
        if (attempt == kAttempts) throw IoError("Could not find a free temporary file name for", targetPath, EEXIST);
        name = "." + std::string(target) + std::string(kMarker) + randomSuffix();
        fd = openRegular(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, &created);
        if (!fd && errno != EEXIST) throw IoError("Could not create a temporary file for", targetPath, errno);
    }
    Temporary t;
    t.dirFd_ = dirFd;
    t.folder_ = folder;
    t.target_ = std::string(target);
    t.name_ = std::move(name);  // from here on, a failure removes it
    // Created 0600 less what the umask withholds; changed only when that is not the mode
    // wanted (for a new file it mostly is: looking costs nothing, a change an inode update).
    if ((created.st_mode & 07777) != mode && ::fchmod(fd.get(), mode) != 0) {
        throw IoError("Could not set the permissions of the new file for", targetPath, errno);
    }
    if (const int error = writeAll(fd.get(), contents)) throw IoError("Could not write the new contents of", targetPath, error);
    struct stat written {};
    if (::fstat(fd.get(), &written) != 0) throw IoError("Could not inspect the new contents of", targetPath, errno);
    t.written_ = FileStamp::of(written);
    // Some file systems (NFS) report a failed write only when the file is closed.
    if (const int error = fd.close()) throw IoError("Could not write the new contents of", targetPath, error);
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
        UniqueFd listFd = openDirectory(dirFd, ".");
        if (!listFd) return 0;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd.get()), &::closedir);
        if (!dir) return 0;
        listFd.release();  // the stream owns it now
        while (const dirent* e = ::readdir(dir.get())) {
            if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
            const std::string_view name = e->d_name;
            const std::optional<std::string_view> target = temporaryTarget(name);
            if (!target || !wanted(*target)) continue;
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
            if (::unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
        }
    } catch (...) {
        // Out of memory part-way: the rest stays for the next time.
    }
    return removed;
}

}  // namespace files
