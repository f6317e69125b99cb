#pragma once
// The files layer's system calls for one scope (files/system_calls.hpp): a test's hook is asked
// before each call, and either fails it with an errno, as a failing disk or file system would,
// or takes a step of its own at that moment (another process editing a file between two
// renames, say) and lets the call run. The code after the call runs as it does for real.
//
// A call let run goes on to the calls installed before the scope began (the real ones when none
// were), so that scopes nest: the innermost hook is asked first, and a hook installed for a whole
// test process (a file system stood in for, file_system_profile.hpp) stays in force under every
// test's own.

#include <functional>

#include "files/system_calls.hpp"

namespace testenv {

struct SystemCall {
    enum Kind {
        Open,             // openat: `fd` the directory, `name` the entry
        Read,             // read of `fd`
        Write,            // write to `fd` (also pwrite, ftruncate)
        Close,            // close of `fd`
        Stat,             // fstat of `fd`
        StatAt,           // fstatat or statx: `fd` the directory, `name` the entry
        Chmod,            // fchmod of `fd`
        SetTimes,         // futimens of `fd`
        FileSystemKind,   // fstatfs of `fd`
        Sync,             // fsync of `fd` (a file or a directory)
        SyncFileSystem,   // syncfs of the file system holding `fd`
        Rename,           // renameat: `name` to `to`, both in the directory `fd`
        RenameExchange,   // renameat2 RENAME_EXCHANGE of `name` and `to`
        RenameNoReplace,  // renameat2 RENAME_NOREPLACE of `name` to `to`
        Link,             // linkat: `name` to `to`
        Unlink,           // unlinkat of `name`
        MakeDirectory,    // mkdirat of `name`
        Lock,             // flock of `fd`
        Control,          // fcntl of `fd`
        ListDirectory,    // getdents64 of the directory open as `fd`: the next entries of a listing
        Access,           // faccessat of `name`
        Random,           // getrandom
        Sleep,            // nanosleep: a wait for a file's stamp to settle
    } kind;
    int fd = -1;
    const char* name = nullptr;
    const char* to = nullptr;
    int command = 0;  // Control: the fcntl command (F_SETFL, F_SETLEASE, ...)
};

// 0 lets the call run; an errno makes it fail with that error, without running it.
using SystemCallHook = std::function<int(const SystemCall& call)>;

class ScopedSystemCallHook : public files::SystemCalls {
public:
    explicit ScopedSystemCallHook(SystemCallHook hook);
    ~ScopedSystemCallHook() override;
    ScopedSystemCallHook(const ScopedSystemCallHook&) = delete;
    ScopedSystemCallHook& operator=(const ScopedSystemCallHook&) = delete;

    int openat(int dirFd, const char* name, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buffer, std::size_t size) override;
    ssize_t write(int fd, const void* data, std::size_t size) override;
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override;
    int ftruncate(int fd, off_t length) override;
    int close(int fd) override;
    int fstat(int fd, struct stat* st) override;
    int fstatat(int dirFd, const char* name, struct stat* st, int flags) override;
    int statx(int dirFd, const char* name, int flags, unsigned mask, struct statx* st) override;
    int fchmod(int fd, mode_t mode) override;
    int futimens(int fd, const struct timespec times[2]) override;
    int fstatfs(int fd, struct statfs* st) override;
    int fsync(int fd) override;
    int syncfs(int fd) override;
    int renameat(int fromDir, const char* from, int toDir, const char* to) override;
    int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override;
    int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) override;
    int unlinkat(int dirFd, const char* name, int flags) override;
    int mkdirat(int dirFd, const char* name, mode_t mode) override;
    int flock(int fd, int operation) override;
    int fcntl(int fd, int command, int argument) override;
    ssize_t getdents64(int fd, void* buffer, std::size_t size) override;
    int faccessat(int dirFd, const char* name, int mode, int flags) override;
    ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override;
    // Asks no hook: the clocks are no step of the code under test.
    int clock_gettime(clockid_t clock, struct timespec* now) override;
    int nanosleep(const struct timespec* duration, struct timespec* rest) override;

protected:
    // The hook's answer for `call`, with errno set when it fails the call: for a subclass that
    // answers a call itself rather than passing it to the system.
    bool refused(const SystemCall& call);
    // The calls this scope's own go on to: those installed before it, else the real ones.
    files::SystemCalls& next();

private:
    SystemCallHook hook_;
    files::SystemCalls* previous_;
};

// A hook that fails every call of one kind with `error`.
inline SystemCallHook failingEvery(SystemCall::Kind failed, int error) {
    return [=](const SystemCall& call) { return call.kind == failed ? error : 0; };
}

// Whether `call` makes file contents durable: an fsync, or a sync of a whole file system (as a
// large batch is made durable).
inline bool isSync(const SystemCall& call) {
    return call.kind == SystemCall::Sync || call.kind == SystemCall::SyncFileSystem;
}

// A hook that fails every sync with `error`, as a disk that cannot store what it was given.
inline SystemCallHook failingSyncs(int error) {
    return [=](const SystemCall& call) { return isSync(call) ? error : 0; };
}

}  // namespace testenv
