#pragma once
// Every file this system opens by name is opened here, the one way: never blocking, so that a FIFO or a device put
// where a file belongs cannot stall the program; never as a controlling terminal; closed on exec; made again where a
// signal interrupts it; and refused unless it is a regular file. The entry is judged before it is opened, so a device
// is never opened at all, and the open file again, in case another entry took the name meanwhile.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "files/unique_fd.hpp"

namespace files {

// The error of a name that is not a regular file (a FIFO, a device, a socket, a directory), where the system's errno
// would stand. No errno has this value.
inline constexpr int kNotRegularFile = 1 << 16;

// The text of an errno, or of kNotRegularFile.
std::string errorText(int error);

// Opens the regular file `name` in the directory open as `dirFd` (AT_FDCWD: a path) with `flags` (O_RDONLY, O_WRONLY |
// O_APPEND | O_CREAT, ...; O_NOFOLLOW refuses a symbolic link, with ELOOP) and `mode` for a file it creates. The
// descriptor is in blocking mode (the flags' O_NONBLOCK aside), and `st`, when given, holds what fstat says of it. On
// failure the owner holds nothing and errno says why: the system's error, or kNotRegularFile; a file it created
// (O_CREAT | O_EXCL) and then could not use is removed again.
UniqueFd openRegular(int dirFd, const char* name, int flags, mode_t mode = 0, struct stat* st = nullptr);
inline UniqueFd openRegular(const char* path, int flags, mode_t mode = 0, struct stat* st = nullptr) {
    return openRegular(AT_FDCWD, path, flags, mode, st);
}

// Opens the directory `name` in the directory open as `dirFd` (AT_FDCWD: a path; "." the directory itself, on a
// descriptor of its own) for reading its entries and syncing it; with `followLink` false a symbolic link is refused
// (ELOOP). On failure the owner holds nothing and errno says why (ENOTDIR for an entry that is not a directory).
UniqueFd openDirectory(int dirFd, const char* name, bool followLink = true);
inline UniqueFd openDirectory(const char* path) { return openDirectory(AT_FDCWD, path); }

}  // namespace files
