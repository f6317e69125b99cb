#pragma once
// The system calls this library, and the contact store built on it, make on files: each goes through the installed
// SystemCalls, so that a test can make one fail as the system would, or take a step of its own at the moment it is made
// (another process editing a file between two renames, say), while the code after the call, its error handling and its
// fallbacks, runs as it does for real. The real calls are this class's own members; the shipped program installs
// nothing else. Each member has the system call's signature and its convention: -1 (or a negative count) with errno
// set.
//
// Installed for the whole process, not per thread: a test installs its calls before the code it
// drives starts and removes them after it ends.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

namespace files {

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    virtual int openat(int dirFd, const char* name, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, std::size_t size);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
    virtual int ftruncate(int fd, off_t length);
    virtual int close(int fd);
    virtual int fstat(int fd, struct stat* st);
    virtual int fstatat(int dirFd, const char* name, struct stat* st, int flags);
    // With AT_STATX_FORCE_SYNC a network or FUSE file system is asked itself, past its client's cache.
    virtual int statx(int dirFd, const char* name, int flags, unsigned mask, struct statx* st);
    virtual int fchmod(int fd, mode_t mode);
    // Sets a file's access and modification times (UTIME_NOW: the file system's time now).
    virtual int futimens(int fd, const struct timespec times[2]);
    // What file system holds `fd`: its f_type tells a network or FUSE one from a local disk.
    virtual int fstatfs(int fd, struct statfs* st);
    virtual int fsync(int fd);
    virtual int syncfs(int fd);
    virtual int renameat(int fromDir, const char* from, int toDir, const char* to);
    virtual int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
    virtual int linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
    virtual int unlinkat(int dirFd, const char* name, int flags);
    virtual int mkdirat(int dirFd, const char* name, mode_t mode);
    virtual int flock(int fd, int operation);
    // fcntl with an integer argument (F_GETFL, F_SETFL, ...).
    virtual int fcntl(int fd, int command, int argument);
    // The next entries of the directory open as `fd` (linux_dirent64 records), 0 at its end.
    virtual ssize_t getdents64(int fd, void* buffer, std::size_t size);
    virtual int faccessat(int dirFd, const char* name, int mode, int flags);
    virtual ssize_t getrandom(void* buffer, std::size_t size, unsigned flags);
    // CLOCK_REALTIME, what file times are stamped from.
    virtual int clock_gettime(clockid_t clock, struct timespec* now);
    // A pause of `duration` (CLOCK_MONOTONIC, relative); `rest` is what remains when interrupted.
    virtual int nanosleep(const struct timespec* duration, struct timespec* rest);
};

// The installed calls.
SystemCalls& sys() noexcept;

// Installs `calls` (null: the real ones) for every later call in the process and returns the
// ones it replaces. `calls` must outlive its installation. Tests only.
SystemCalls* installSystemCalls(SystemCalls* calls) noexcept;

}  // namespace files
