/*
 * Lets a test's hook fail or observe the files layer's system calls for one scope. The constructor
 * installs this object through files::installSystemCalls and keeps the object it displaced. The
 * destructor puts that object back. Each override asks the hook through refused. If the hook names
 * an errno, the override returns -1 with that errno. Otherwise it passes the call to next(): the
 * displaced object, or a plain base instance when there was none.
 */
#include "system_call_hook.hpp"

#include <stdio.h>

#include <cerrno>
#include <utility>

namespace testenv {

// hook_ is declared first, so it is set before this object is installed and can receive calls.
ScopedSystemCallHook::ScopedSystemCallHook(SystemCallHook hook)
    : hook_(std::move(hook)), previous_(files::installSystemCalls(this)) {}

// Reinstalls what was in force at construction. Scopes must therefore end in the reverse order of
// their start, as nested locals do; ending an outer scope first would put its displaced calls back
// over the inner one.
ScopedSystemCallHook::~ScopedSystemCallHook() { files::installSystemCalls(previous_); }

files::SystemCalls& ScopedSystemCallHook::next() {
    // The base class's own members are the system's calls.
    static files::SystemCalls theSystems;
    // theSystems is a function-local static, made on the first call that finds no earlier scope.
    return previous_ ? *previous_ : theSystems;
}

bool ScopedSystemCallHook::refused(const SystemCall& call) {
    // The hook returns 0 to let the call run, or an errno.
    const int error = hook_(call);
    if (error == 0) return false;
    // errno is set last, so the caller sees the hook's error just as it would after a failed real
    // call.
    errno = error;
    return true;
}

int ScopedSystemCallHook::openat(int dirFd, const char* name, int flags, mode_t mode) {
    // For example, under failingEvery(SystemCall::Open, ENOSPC) this returns -1 with errno ENOSPC
    // and the file is never opened. Any other kind passes straight on to next().
    return refused({SystemCall::Open, dirFd, name}) ? -1 : next().openat(dirFd, name, flags, mode);
}
ssize_t ScopedSystemCallHook::read(int fd, void* buffer, std::size_t size) {
    return refused({SystemCall::Read, fd}) ? -1 : next().read(fd, buffer, size);
}
ssize_t ScopedSystemCallHook::write(int fd, const void* data, std::size_t size) {
    return refused({SystemCall::Write, fd}) ? -1 : next().write(fd, data, size);
}
ssize_t ScopedSystemCallHook::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return refused({SystemCall::Write, fd}) ? -1 : next().pwrite(fd, data, size, offset);
}
int ScopedSystemCallHook::ftruncate(int fd, off_t length) {
    return refused({SystemCall::Write, fd}) ? -1 : SystemCalls::ftruncate(fd, length);
}
int ScopedSystemCallHook::close(int fd) {
    if (refused({SystemCall::Close, fd})) {
        // A failed close still frees the descriptor on Linux.
        const int error = errno;
        // errno is saved and restored around this close because the real close may overwrite it;
        // the caller must see the hook's error.
        next().close(fd);
        errno = error;
        return -1;
    }
    return next().close(fd);
}
int ScopedSystemCallHook::fstat(int fd, struct stat* st) {
    return refused({SystemCall::Stat, fd}) ? -1 : next().fstat(fd, st);
}
int ScopedSystemCallHook::fstatat(int dirFd, const char* name, struct stat* st, int flags) {
    return refused({SystemCall::StatAt, dirFd, name}) ? -1 : next().fstatat(dirFd, name, st, flags);
}
int ScopedSystemCallHook::statx(int dirFd, const char* name, int flags, unsigned mask, struct statx* st) {
    return refused({SystemCall::StatAt, dirFd, name}) ? -1 : next().statx(dirFd, name, flags, mask, st);
}
int ScopedSystemCallHook::fchmod(int fd, mode_t mode) {
    return refused({SystemCall::Chmod, fd}) ? -1 : next().fchmod(fd, mode);
}
int ScopedSystemCallHook::futimens(int fd, const struct timespec times[2]) {
    return refused({SystemCall::SetTimes, fd}) ? -1 : next().futimens(fd, times);
}
int ScopedSystemCallHook::fstatfs(int fd, struct statfs* st) {
    return refused({SystemCall::FileSystemKind, fd}) ? -1 : next().fstatfs(fd, st);
}
int ScopedSystemCallHook::fsync(int fd) { return refused({SystemCall::Sync, fd}) ? -1 : next().fsync(fd); }
int ScopedSystemCallHook::syncfs(int fd) {
    return refused({SystemCall::SyncFileSystem, fd}) ? -1 : next().syncfs(fd);
}
int ScopedSystemCallHook::renameat(int fromDir, const char* from, int toDir, const char* to) {
    return refused({SystemCall::Rename, fromDir, from, to}) ? -1 : next().renameat(fromDir, from, toDir, to);
}
int ScopedSystemCallHook::renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    // RENAME_EXCHANGE is tested first, so flags holding both bits are reported as an exchange.
    const SystemCall::Kind kind = (flags & RENAME_EXCHANGE) ? SystemCall::RenameExchange
                                  : (flags & RENAME_NOREPLACE) ? SystemCall::RenameNoReplace
                                                               : SystemCall::Rename;
    return refused({kind, fromDir, from, to}) ? -1 : next().renameat2(fromDir, from, toDir, to, flags);
}
int ScopedSystemCallHook::linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return refused({SystemCall::Link, fromDir, from, to}) ? -1 : next().linkat(fromDir, from, toDir, to, flags);
}
int ScopedSystemCallHook::unlinkat(int dirFd, const char* name, int flags) {
    return refused({SystemCall::Unlink, dirFd, name}) ? -1 : next().unlinkat(dirFd, name, flags);
}
int ScopedSystemCallHook::mkdirat(int dirFd, const char* name, mode_t mode) {
    return refused({SystemCall::MakeDirectory, dirFd, name}) ? -1 : next().mkdirat(dirFd, name, mode);
}
int ScopedSystemCallHook::flock(int fd, int operation) {
    return refused({SystemCall::Lock, fd}) ? -1 : next().flock(fd, operation);
}
int ScopedSystemCallHook::fcntl(int fd, int command, int argument) {
    // The command is passed along so that a hook can fail one fcntl command, such as F_SETLEASE,
    // and let the others run.
    return refused({SystemCall::Control, fd, nullptr, nullptr, command}) ? -1 : next().fcntl(fd, command, argument);
}
ssize_t ScopedSystemCallHook::getdents64(int fd, void* buffer, std::size_t size) {
    return refused({SystemCall::ListDirectory, fd}) ? -1 : next().getdents64(fd, buffer, size);
}
int ScopedSystemCallHook::faccessat(int dirFd, const char* name, int mode, int flags) {
    return refused({SystemCall::Access, dirFd, name}) ? -1 : next().faccessat(dirFd, name, mode, flags);
}
ssize_t ScopedSystemCallHook::getrandom(void* buffer, std::size_t size, unsigned flags) {
    // A Random call carries no descriptor or name; a hook sees only its kind.
    return refused({SystemCall::Random}) ? -1 : next().getrandom(buffer, size, flags);
}

int ScopedSystemCallHook::clock_gettime(clockid_t clock, struct timespec* now) {
    return next().clock_gettime(clock, now);
}
// Unlike the clock, a sleep is shown to the hook. The hook can fail the wait or take its own step
// while the code waits.
int ScopedSystemCallHook::nanosleep(const struct timespec* duration, struct timespec* rest) {
    return refused({SystemCall::Sleep}) ? -1 : next().nanosleep(duration, rest);
}

}  // namespace testenv
