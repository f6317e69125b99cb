#include "locked_file.hpp"

#include "read_cache.hpp"

#include "files/io_error.hpp"
#include "files/replace.hpp"
#include "files/unique_fd.hpp"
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

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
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
    files::UniqueFd fd = files::openFile(lock.c_str(), O_RDWR | O_CREAT, 0600);
    if (!fd) {
        if (!exclusive) return;
        raiseIo("Cannot open the registry lock file", lock, errno);
    }
    int rc;
    do {
        rc = ::flock(fd.get(), exclusive ? LOCK_EX : LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) raiseIo("Cannot lock the registry lock file", lock, errno);
    fd_ = std::move(fd);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    const files::UniqueFd fd = files::openFile(file.c_str(), O_RDONLY);
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        raiseIo("Cannot open the registry file", file, errno);
    }
    return readAll(fd.get(), file);
}

std::string readAll(int fd, const std::filesystem::path& file) {
    std::string content;
    if (const int error = files::readRest(fd, content)) raiseIo("Cannot read the registry file", file, error);
    return content;
}

void replaceFile(const std::filesystem::path& file, const std::string& content) {
    // A new file is private; a replaced one keeps its permissions.
    struct stat existing {};
    const mode_t mode = ::stat(file.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0600;
    try {
        files::replaceFile(file, content, mode);
    } catch (const files::IoError& e) {
        noteWritten();  // the file may have been replaced before the failure
        vb::RaiseError(err::FileAccess, kErrorSource, std::string("Cannot replace the registry file: ") + e.what());
    }
    noteWritten();
}

void removeStaleTemporaries(const std::filesystem::path& file) noexcept {
    const files::UniqueFd folder(::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return;  // the temporaries are only clutter: they stay for the next write
    const std::string name = file.filename().string();
    files::removeStaleTemporaries(folder.get(), [&](std::string_view target) { return target == name; });
}

}  // namespace registry::detail
