/*
 * Does the registry's file I/O. FileLock takes an flock on the sibling lock file and holds it
 * until the object is destroyed. readWholeFile and readAll load the file into a string,
 * replaceFile hands content to files::replaceFile and records the write, and
 * removeStaleTemporaries clears leftover temporaries. Failures become vb::Error 75 through
 * raiseIo, which names the path and gives the system's text for the error.
 */
#include "locked_file.hpp"

#include "read_cache.hpp"

#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/lock.hpp"
#include "files/open.hpp"
#include "files/private_folders.hpp"
#include "files/listing.hpp"
#include "files/recovery.hpp"
#include "files/replace.hpp"
#include "registry/registry.hpp"
#include "vb/error.hpp"

#include <cerrno>
#include <fcntl.h>

namespace registry::detail {

void raiseIo(const std::string& what, const std::filesystem::path& path, int error) {
    vb::RaiseError(err::FileAccess, kErrorSource,
                   what + " \"" + path.string() + "\": " + files::errorText(error));
}

namespace {

std::filesystem::path lockFileOf(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    // The name is appended rather than used to replace the extension: "/x/registry.reg" gives
    // "/x/registry.reg.lock", in the same folder.
    lock += ".lock";
    return lock;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    // A bare file name lists the working directory.
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file, Mode mode) {
    const bool exclusive = mode == Mode::Exclusive;
    const std::filesystem::path lock = lockFileOf(file);
    // Only an exclusive lock creates folders. A shared lock in a missing folder fails to open the
    // lock file and returns holding nothing.
    if (exclusive && file.has_parent_path()) {
        try {
            files::makePrivateFolders(file.parent_path(), "Cannot create the folder of the registry file");
        } catch (const files::IoError& e) {
            // The folder error is raised again as error 75, keeping its message.
            vb::RaiseError(err::FileAccess, kErrorSource, e.what());
        }
    }
    files::UniqueFd fd = files::openRegular(lock.c_str(), O_RDWR | O_CREAT, 0600);
    if (!fd) {
        // A reader returns without a lock for any open failure except files::kNotRegularFile,
        // which raises even in shared mode.
        if (!exclusive && errno != files::kNotRegularFile) return;
        raiseIo("Cannot open the registry lock file", lock, errno);
    }
    // UntilFree blocks until another process releases the lock.
    const int error = files::lockFile(fd.get(), exclusive ? files::LockMode::Exclusive : files::LockMode::Shared,
                                      files::LockWait::UntilFree);
    if (error != 0) raiseIo("Cannot lock the registry lock file", lock, error);
    // fd_ is set only once the lock is held.
    fd_ = std::move(fd);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    const files::UniqueFd fd = files::openRegular(file.c_str(), O_RDONLY);
    if (!fd) {
        // A missing file is nullopt rather than an error. Any other open failure raises.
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
    try {
        files::replaceFile(file, content);
    } catch (const files::IoError& e) {
        noteWritten();  // the file may have been replaced before the failure
        vb::RaiseError(err::FileAccess, kErrorSource, std::string("Cannot replace the registry file: ") + e.what());
    }
    noteWritten();
}

void removeStaleTemporaries(const std::filesystem::path& file) noexcept {
    const files::UniqueFd folder = files::openDirectory(folderOf(file).c_str());
    // Failing to open the folder returns quietly.
    if (!folder) return;  // the temporaries are only clutter: they stay for the next write
    const std::string name = file.filename().string();
    // The registry's temporaries are only ever renamed into place, never swapped: each is its
    // writer's own, and the recovery removes it.
    files::Listing listing;
    // A failed listing also returns quietly.
    if (files::listDirectory(folder.get(), listing) != 0) return;
    // The filter matches only temporaries whose target is this file's name, so temporaries of
    // other files in the same folder stay.
    files::recoverStaleTemporaries(folder.get(), listing, {[&](std::string_view target) { return target == name; }});
}

}  // namespace registry::detail
