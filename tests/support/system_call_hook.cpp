#include "system_call_hook.hpp"

#include <stdio.h>

#include <cerrno>
#include <utility>

namespace testenv {

ScopedSystemCallHook::ScopedSystemCallHook(SystemCallHook hook)
    : hook_(std::move(hook)), previous_(files::installSystemCalls(this)) {}

ScopedSystemCallHook::~ScopedSystemCallHook() { files::installSystemCalls(previous_); }

bool ScopedSystemCallHook::refused(const SystemCall& call) {
    const int error = hook_(call);
    if (error == 0) return false;
    errno = error;
    return true;
}

int ScopedSystemCallHook::openat(int dirFd, const char* name, int flags, mode_t mode) {
    return refused({SystemCall::Open, dirFd, name}) ? -1 : SystemCalls::openat(dirFd, name, flags, mode);
}
ssize_t ScopedSystemCallHook::read(int fd, void* buffer, std::size_t size) {
    return refused({SystemCall::Read, fd}) ? -1 : SystemCalls::read(fd, buffer, size);
}
ssize_t ScopedSystemCallHook::write(int fd, const void* data, std::size_t size) {
    return refused({SystemCall::Write, fd}) ? -1 : SystemCalls::write(fd, data, size);
}
ssize_t ScopedSystemCallHook::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return refused({SystemCall::Write, fd}) ? -1 : SystemCalls::pwrite(fd, data, size, offset);
}
int ScopedSystemCallHook::ftruncate(int fd, off_t length) {
    return refused({SystemCall::Write, fd}) ? -1 : SystemCalls::ftruncate(fd, length);
}
int ScopedSystemCallHook::close(int fd) {
    if (refused({SystemCall::Close, fd})) {
        // A failed close still frees the descriptor on Linux.
        const int error = errno;
        SystemCalls::close(fd);
        errno = error;
        return -1;
    }
    return SystemCalls::close(fd);
}
int ScopedSystemCallHook::fstat(int fd, struct stat* st) {
    return refused({SystemCall::Stat, fd}) ? -1 : SystemCalls::fstat(fd, st);
}
int ScopedSystemCallHook::fstatat(int dirFd, const char* name, struct stat* st, int flags) {
    return refused({SystemCall::StatAt, dirFd, name}) ? -1 : SystemCalls::fstatat(dirFd, name, st, flags);
}
int ScopedSystemCallHook::fchmod(int fd, mode_t mode) {
    return refused({SystemCall::Chmod, fd}) ? -1 : SystemCalls::fchmod(fd, mode);
}
int ScopedSystemCallHook::futimens(int fd, const struct timespec times[2]) {
    return refused({SystemCall::SetTimes, fd}) ? -1 : SystemCalls::futimens(fd, times);
}
int ScopedSystemCallHook::fstatfs(int fd, struct statfs* st) {
    return refused({SystemCall::FileSystemKind, fd}) ? -1 : SystemCalls::fstatfs(fd, st);
}
int ScopedSystemCallHook::fsync(int fd) { return refused({SystemCall::Sync, fd}) ? -1 : SystemCalls::fsync(fd); }
int ScopedSystemCallHook::syncfs(int fd) {
    return refused({SystemCall::SyncFileSystem, fd}) ? -1 : SystemCalls::syncfs(fd);
}
int ScopedSystemCallHook::renameat(int fromDir, const char* from, int toDir, const char* to) {
    return refused({SystemCall::Rename, fromDir, from, to}) ? -1 : SystemCalls::renameat(fromDir, from, toDir, to);
}
int ScopedSystemCallHook::renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    const SystemCall::Kind kind = (flags & RENAME_EXCHANGE) ? SystemCall::RenameExchange
                                  : (flags & RENAME_NOREPLACE) ? SystemCall::RenameNoReplace
                                                               : SystemCall::Rename;
    return refused({kind, fromDir, from, to}) ? -1 : SystemCalls::renameat2(fromDir, from, toDir, to, flags);
}
int ScopedSystemCallHook::linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return refused({SystemCall::Link, fromDir, from, to}) ? -1 : SystemCalls::linkat(fromDir, from, toDir, to, flags);
}
int ScopedSystemCallHook::unlinkat(int dirFd, const char* name, int flags) {
    return refused({SystemCall::Unlink, dirFd, name}) ? -1 : SystemCalls::unlinkat(dirFd, name, flags);
}
int ScopedSystemCallHook::mkdirat(int dirFd, const char* name, mode_t mode) {
    return refused({SystemCall::MakeDirectory, dirFd, name}) ? -1 : SystemCalls::mkdirat(dirFd, name, mode);
}
int ScopedSystemCallHook::flock(int fd, int operation) {
    return refused({SystemCall::Lock, fd}) ? -1 : SystemCalls::flock(fd, operation);
}
int ScopedSystemCallHook::fcntl(int fd, int command, int argument) {
    return refused({SystemCall::Control, fd, nullptr, nullptr, command}) ? -1 : SystemCalls::fcntl(fd, command, argument);
}
ssize_t ScopedSystemCallHook::getdents64(int fd, void* buffer, std::size_t size) {
    return refused({SystemCall::ListDirectory, fd}) ? -1 : SystemCalls::getdents64(fd, buffer, size);
}
int ScopedSystemCallHook::faccessat(int dirFd, const char* name, int mode, int flags) {
    return refused({SystemCall::Access, dirFd, name}) ? -1 : SystemCalls::faccessat(dirFd, name, mode, flags);
}
ssize_t ScopedSystemCallHook::getrandom(void* buffer, std::size_t size, unsigned flags) {
    return refused({SystemCall::Random}) ? -1 : SystemCalls::getrandom(buffer, size, flags);
}

int ScopedSystemCallHook::nanosleep(const struct timespec* duration, struct timespec* rest) {
    return refused({SystemCall::Sleep}) ? -1 : SystemCalls::nanosleep(duration, rest);
}

}  // namespace testenv
