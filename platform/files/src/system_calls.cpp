/*
 * Routes the system calls of the files code through one replaceable SystemCalls object: sys()
 * hands out whichever is installed, and the default's members pass their arguments unchanged to
 * the POSIX or Linux function of the same name and return its result. installSystemCalls puts
 * another object in its place and hands back the one it displaced, so that a caller can later
 * restore it.
 */
#include "files/system_calls.hpp"

#include <dirent.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace files {
namespace {

// The default object; installed points at it from the start and again whenever null is installed.
SystemCalls realCalls;
SystemCalls* installed = &realCalls;

}  // namespace

SystemCalls& sys() noexcept { return *installed; }

SystemCalls* installSystemCalls(SystemCalls* calls) noexcept {
    // Null is taken as the real calls, so installed never becomes null and sys() can dereference
    // it without a check.
    SystemCalls* previous = std::exchange(installed, calls ? calls : &realCalls);
    // The real calls are reported as null, the value that restores them: installing A then B
    // returns null, then A, and passing A and then null back undoes both.
    return previous == &realCalls ? nullptr : previous;
}

// Each wrapper adds nothing, so errno after a failure is the one the system function set, and
// callers read it as they would for a direct call.
int SystemCalls::openat(int dirFd, const char* name, int flags, mode_t mode) { return ::openat(dirFd, name, flags, mode); }
ssize_t SystemCalls::read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t SystemCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
ssize_t SystemCalls::pwrite(int fd, const void* data, std::size_t size, off_t offset) { return ::pwrite(fd, data, size, offset); }
int SystemCalls::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int SystemCalls::close(int fd) { return ::close(fd); }
int SystemCalls::fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int SystemCalls::fstatat(int dirFd, const char* name, struct stat* st, int flags) {
    return ::fstatat(dirFd, name, st, flags);
}
int SystemCalls::statx(int dirFd, const char* name, int flags, unsigned mask, struct statx* st) {
    return ::statx(dirFd, name, flags, mask, st);
}
int SystemCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SystemCalls::futimens(int fd, const struct timespec times[2]) { return ::futimens(fd, times); }
int SystemCalls::fstatfs(int fd, struct statfs* st) { return ::fstatfs(fd, st); }
int SystemCalls::fsync(int fd) { return ::fsync(fd); }
int SystemCalls::syncfs(int fd) { return ::syncfs(fd); }
int SystemCalls::renameat(int fromDir, const char* from, int toDir, const char* to) {
    return ::renameat(fromDir, from, toDir, to);
}
int SystemCalls::renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return ::renameat2(fromDir, from, toDir, to, flags);
}
int SystemCalls::linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return ::linkat(fromDir, from, toDir, to, flags);
}
int SystemCalls::unlinkat(int dirFd, const char* name, int flags) { return ::unlinkat(dirFd, name, flags); }
int SystemCalls::mkdirat(int dirFd, const char* name, mode_t mode) { return ::mkdirat(dirFd, name, mode); }
int SystemCalls::flock(int fd, int operation) { return ::flock(fd, operation); }
int SystemCalls::fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
ssize_t SystemCalls::getdents64(int fd, void* buffer, std::size_t size) { return ::getdents64(fd, buffer, size); }
int SystemCalls::faccessat(int dirFd, const char* name, int mode, int flags) {
    return ::faccessat(dirFd, name, mode, flags);
}
ssize_t SystemCalls::getrandom(void* buffer, std::size_t size, unsigned flags) {
    return ::getrandom(buffer, size, flags);
}
int SystemCalls::clock_gettime(clockid_t clock, struct timespec* now) { return ::clock_gettime(clock, now); }
// An interrupted sleep fills rest with the time left, when rest is not null, as the direct call
// does.
int SystemCalls::nanosleep(const struct timespec* duration, struct timespec* rest) { return ::nanosleep(duration, rest); }

}  // namespace files
