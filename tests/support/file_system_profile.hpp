#pragma once
// A file system as the Linux client presents it to a program, stood in for through the files
// layer's system calls: what fstatfs says it is, and the calls the store relies on that it refuses,
// with the errors the client gives. The rest runs on the disk below, so a test's folder behaves as
// one on that file system would, as far as the program can tell from its calls.
//
//   local  nothing changed
//   fuse   FUSE_SUPER_MAGIC; leases as the kernel grants them; no O_TMPFILE (EOPNOTSUPP);
//          renameat2 refuses every flag (EINVAL), as bindfs does
//   nfs3   NFS_SUPER_MAGIC; F_SETLEASE EINVAL; no O_TMPFILE; renameat2 refuses every flag
//   nfs4   as nfs3, but F_SETLEASE EAGAIN: the client holds no delegation
//   smb    SMB2_SUPER_MAGIC; F_SETLEASE EAGAIN (no oplock); no O_TMPFILE; renameat2 refuses
//          every flag
//
// CTest runs some suites once more under each profile but local (cmake/GTestSuites.cmake): the
// environment variable TESSALINE_TEST_FS_PROFILE names the profile installed for the whole test
// process (fileSystemProfileFromTheEnvironment), under every test's own hook. A test switch: test
// code reads it, the shipped program never does.

#include <memory>
#include <string>
#include <string_view>

#include "system_call_hook.hpp"

namespace testenv {

struct FileSystemTraits {
    const char* name;
    long type;          // what fstatfs gives as f_type; 0: what the disk below says
    int leaseError;     // F_SETLEASE of a read or write lease fails so; 0: as the kernel grants them
    bool unnamedFiles;  // O_TMPFILE
    bool renameFlags;   // renameat2 RENAME_EXCHANGE and RENAME_NOREPLACE

    // The profile named `name`; throws std::invalid_argument, naming the known ones, for any other.
    static const FileSystemTraits& named(std::string_view name);
};

class FileSystemProfile : public ScopedSystemCallHook {
public:
    // Installs the profile named `name` (FileSystemTraits::named).
    explicit FileSystemProfile(std::string_view name);
    ~FileSystemProfile() override;
    const FileSystemTraits& traits() const { return traits_; }

    int openat(int dirFd, const char* name, int flags, mode_t mode) override;
    int fstatfs(int fd, struct statfs* st) override;
    int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override;
    int fcntl(int fd, int command, int argument) override;

private:
    const FileSystemTraits& traits_;
};

// The profile TESSALINE_TEST_FS_PROFILE names, installed until it goes, and from then on what
// processFileSystem() says; null when the variable is unset or empty. Throws std::invalid_argument
// when it names no profile.
std::unique_ptr<FileSystemProfile> fileSystemProfileFromTheEnvironment();

// The file system this process runs on: that of the profile installed from the environment, else
// local.
const FileSystemTraits& processFileSystem();

// What a test may need of its file system beyond what every one gives.
enum class Ability {
    Leases,         // a read lease tells whether a process holds a file open for writing
    ExchangeNames,  // renameat2 RENAME_EXCHANGE
    UnnamedFiles,   // O_TMPFILE
};

// Why this process's file system cannot do `ability`, in words for a skipped test; empty when it
// can:
//   if (const std::string why = testenv::cannot(testenv::Ability::Leases); !why.empty()) GTEST_SKIP() << why;
std::string cannot(Ability ability);

}  // namespace testenv
