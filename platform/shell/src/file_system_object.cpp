#include "shell/file_system_object.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files/io.hpp"
#include "files/open.hpp"
#include "vb/error.hpp"

namespace shell {

namespace {

namespace fileErr {
constexpr std::int32_t BadFileNameOrNumber = 52;
constexpr std::int32_t FileNotFound = 53;
constexpr std::int32_t DeviceIO = 57;
constexpr std::int32_t DiskFull = 61;
constexpr std::int32_t PermissionDenied = 70;
constexpr std::int32_t PathFileAccess = 75;
constexpr std::int32_t PathNotFound = 76;
}  // namespace fileErr

const char* describe(std::int32_t number) {
    switch (number) {
        case fileErr::DeviceIO: return "Device I/O error";
        case fileErr::DiskFull: return "Disk full";
        case fileErr::PathNotFound: return "Path not found";
        default: return vb::standardDescription(number);
    }
}

[[noreturn]] void raiseFor(std::int32_t number, const std::string& path) {
    vb::RaiseError(number, kFileSystemObjectSource, std::string(describe(number)) + ": " + path);
}

bool folderExists(const std::filesystem::path& folder) {
    std::error_code ec;
    return folder.empty() || std::filesystem::is_directory(folder, ec);
}

// The number for a path the system could not find or open.
std::int32_t openFailure(const std::string& path, int error) {
    switch (error) {
        case ENOENT:
            return folderExists(std::filesystem::path(path).parent_path()) ? fileErr::FileNotFound
                                                                           : fileErr::PathNotFound;
        case ENOTDIR: return fileErr::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY: return fileErr::PermissionDenied;
        case ENOSPC:
        case EDQUOT: return fileErr::DiskFull;
        default: return fileErr::PathFileAccess;
    }
}

std::int32_t writeFailure(int error) {
    return error == ENOSPC || error == EDQUOT ? fileErr::DiskFull : fileErr::DeviceIO;
}

bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// A name the file system can hold: not empty, and no NUL, which would cut the name short at
// the system call and make it name another file.
bool isUsablePath(std::string_view path) { return !path.empty() && path.find('\0') == std::string_view::npos; }

void requirePath(std::string_view path) {
    if (path.empty()) vb::RaiseError(vb::err::InvalidCall, kFileSystemObjectSource, "Invalid procedure call or argument: empty path");
    if (!isUsablePath(path)) vb::RaiseError(52, kFileSystemObjectSource, "Bad file name or number: the name holds a NUL");
}

}  // namespace

void TextStream::WriteLine(std::string_view text) {
    if (!fd_) raiseFor(fileErr::BadFileNameOrNumber, path_);
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    if (const int error = files::writeAll(fd_.get(), line)) raiseFor(writeFailure(error), path_);
}

void TextStream::Close() {
    // A closed stream closes nothing (0); a failed close is not retried (fd_.close()).
    if (const int error = fd_.close(); error != 0 && error != EINTR) raiseFor(writeFailure(error), path_);
}

bool FileSystemObject::FolderExists(std::string_view path) const {
    struct stat st{};
    return isUsablePath(path) && ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystemObject::FileExists(std::string_view path) const {
    struct stat st{};
    return isUsablePath(path) && ::stat(std::string(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void FileSystemObject::DeleteFile(std::string_view pathText) const {
    requirePath(pathText);
    const std::string path(pathText);
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) raiseFor(openFailure(path, errno), path);
    if (S_ISDIR(st.st_mode)) raiseFor(fileErr::FileNotFound, path);
    if (!S_ISLNK(st.st_mode) && isReadOnly(st)) raiseFor(fileErr::PermissionDenied, path);
    if (::unlink(path.c_str()) != 0) raiseFor(openFailure(path, errno), path);
}

TextStream FileSystemObject::OpenTextFile(std::string_view pathText, IOMode mode, bool create) const {
    requirePath(pathText);
    if (mode != IOMode::ForAppending)
        vb::RaiseError(vb::err::InvalidCall, kFileSystemObjectSource, "Invalid procedure call or argument: I/O mode");
    const std::string path(pathText);
    // A link in the file's place is refused, not followed: it could send the lines into, or
    // create, any file the user can write. Anything else that is not a regular file (a FIFO, a
    // device) is refused too, and never waited on.
    const auto refuse = [&](const char* what) {
        vb::RaiseError(fileErr::PathFileAccess, kFileSystemObjectSource,
                       std::string(describe(fileErr::PathFileAccess)) + ": " + path + " is " + what);
    };
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && isReadOnly(st)))) {
        raiseFor(fileErr::PermissionDenied, path);
    }
    files::UniqueFd fd = files::openRegular(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | (create ? O_CREAT : 0), 0666);
    if (!fd && errno == ELOOP) refuse("a symbolic link, which is not followed");
    if (!fd && errno == files::kNotRegularFile) refuse("not a regular file");
    if (!fd) raiseFor(openFailure(path, errno), path);
    return TextStream(std::move(fd), path);
}

}  // namespace shell
