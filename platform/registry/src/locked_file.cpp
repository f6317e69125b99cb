#include "locked_file.hpp"

#include "read_cache.hpp"

#include "registry/registry.hpp"
#include "vb/error.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry::detail {

void raiseIo(const std::string& what, const std::filesystem::path& path, int error) {
    vb::RaiseError(err::FileAccess, kErrorSource,
                   what + " \"" + path.string() + "\": " + std::strerror(error));
}

namespace {

std::filesystem::path lockFileOf(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

// Closes a descriptor on every path out of a scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// A temporary file of `file` is named ".<name>." and six characters, which mkstemp picks
// from the ASCII letters and digits.
constexpr std::string_view kTemporarySuffix = "XXXXXX";

std::string temporaryPrefix(const std::filesystem::path& file) { return "." + file.filename().string() + "."; }

bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTemporarySuffix.size() || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file, Mode mode) {
    const bool exclusive = mode == Mode::Exclusive;
    const std::filesystem::path lock = lockFileOf(file);
    if (exclusive && file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) raiseIo("Cannot create the folder of the registry file", file.parent_path(), ec.value());
    }
    do {
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        if (!exclusive) return;
        raiseIo("Cannot open the registry lock file", lock, errno);
    }
    int rc;
    do {
        rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        raiseIo("Cannot lock the registry lock file", lock, error);
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (d.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        raiseIo("Cannot open the registry file", file, errno);
    }
    return readAll(d.fd, file);
}

std::string readAll(int fd, const std::filesystem::path& file) {
    std::string content;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) raiseIo("Cannot read the registry file", file, errno);
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    return content;
}

void replaceFile(const std::filesystem::path& file, const std::string& content) {
    const std::filesystem::path folder = folderOf(file);
    std::string pattern = (folder / (temporaryPrefix(file) + std::string(kTemporarySuffix))).string();
    Descriptor temp{::mkostemp(pattern.data(), O_CLOEXEC)};
    if (temp.fd < 0) raiseIo("Cannot create a temporary file beside", file, errno);

    auto failWith = [&](const char* what, int error) {
        ::unlink(pattern.c_str());
        raiseIo(what, file, error);
    };
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && ::fchmod(temp.fd, existing.st_mode & 07777) != 0)
        failWith("Cannot set the permissions of the new registry file for", errno);

    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(temp.fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWith("Cannot write the new registry file for", errno);
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(temp.fd) != 0) failWith("Cannot sync the new registry file for", errno);
    if (::close(temp.fd) != 0) {
        temp.fd = -1;
        failWith("Cannot close the new registry file for", errno);
    }
    temp.fd = -1;
    if (::rename(pattern.c_str(), file.c_str()) != 0) failWith("Cannot replace the registry file", errno);
    noteWritten();

    // The rename is durable only once the folder's entry is on disk; a failure here leaves a
    // complete file in place, so it is not worth failing the change for.
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

void removeStaleTemporaries(const std::filesystem::path& file) noexcept {
    try {
        const std::string prefix = temporaryPrefix(file);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folderOf(file), ec)) {
            const std::string name = entry.path().filename().string();
            if (isTemporaryName(name, prefix) && entry.is_regular_file(ec) && !entry.is_symlink(ec))
                std::filesystem::remove(entry.path(), ec);
        }
    } catch (...) {
        // Listing the folder failed part-way or ran out of memory: the rest stays for next time.
    }
}

}  // namespace registry::detail
