/*
 * Stands in for a network or FUSE file system by overriding four file calls of the system-call
 * hook, driven by one traits row from a fixed table. A profile installed from the environment is
 * remembered in a file-level pointer. `processFileSystem` and `cannot` read that pointer, so they
 * report the profile only while it lives and local before and after.
 */
#include "file_system_profile.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>

#include <cerrno>
#include <stdexcept>

namespace testenv {
namespace {

// The first row must stay "local": `processFileSystem` falls back to `kProfiles[0]` when no
// profile is installed.
constexpr FileSystemTraits kProfiles[] = {
    {"local", 0, 0, true, true},
    {"fuse", FUSE_SUPER_MAGIC, 0, false, false},
    {"nfs3", NFS_SUPER_MAGIC, EINVAL, false, false},
    {"nfs4", NFS_SUPER_MAGIC, EAGAIN, false, false},
    {"smb", static_cast<long>(SMB2_SUPER_MAGIC), EAGAIN, false, false},
};

constexpr const char* kVariable = "TESSALINE_TEST_FS_PROFILE";

// Set only by `fileSystemProfileFromTheEnvironment` and cleared by that profile's destructor, so
// it never points at a destroyed profile.
const FileSystemProfile* fromTheEnvironment = nullptr;

}  // namespace

const FileSystemTraits& FileSystemTraits::named(std::string_view name) {
    std::string known;
    for (const FileSystemTraits& p : kProfiles) {
        if (p.name == name) return p;
        // Built up as the loop goes, so by the throw it reads "local, fuse, nfs3, nfs4, smb".
        known += std::string(known.empty() ? "" : ", ") + p.name;
    }
    throw std::invalid_argument("no file-system profile is named \"" + std::string(name) + "\" (known: " + known + ")");
}

FileSystemProfile::FileSystemProfile(std::string_view name)
    : ScopedSystemCallHook([](const SystemCall&) { return 0; }), traits_(FileSystemTraits::named(name)) {}

FileSystemProfile::~FileSystemProfile() {
    if (fromTheEnvironment == this) fromTheEnvironment = nullptr;
}

int FileSystemProfile::openat(int dirFd, const char* name, int flags, mode_t mode) {
    // The masked bits must equal the whole of O_TMPFILE, because on Linux that flag includes the
    // O_DIRECTORY bit; a plain directory open would otherwise be refused.
    if (!traits_.unnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ScopedSystemCallHook::openat(dirFd, name, flags, mode);
}

int FileSystemProfile::fstatfs(int fd, struct statfs* st) {
    const int rc = ScopedSystemCallHook::fstatfs(fd, st);
    // The type is rewritten only on success, leaving the buffer alone when the real call fails.
    if (rc == 0 && traits_.type != 0) st->f_type = traits_.type;
    return rc;
}

int FileSystemProfile::renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    // Flags of zero are an ordinary rename and always pass through.
    if (!traits_.renameFlags && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ScopedSystemCallHook::renameat2(fromDir, from, toDir, to, flags);
}

int FileSystemProfile::fcntl(int fd, int command, int argument) {
    // Releasing a lease with F_UNLCK is never refused, so code that cleans up after a refused
    // lease still works.
    if (traits_.leaseError != 0 && command == F_SETLEASE && argument != F_UNLCK) {
        errno = traits_.leaseError;
        return -1;
    }
    return ScopedSystemCallHook::fcntl(fd, command, argument);
}

std::unique_ptr<FileSystemProfile> fileSystemProfileFromTheEnvironment() {
    const char* name = ::getenv(kVariable);
    if (!name || !*name) return nullptr;
    std::unique_ptr<FileSystemProfile> profile;
    try {
        profile = std::make_unique<FileSystemProfile>(name);
    } catch (const std::invalid_argument& e) {
        // The variable's name is put in front so the message says where the bad name came from.
        throw std::invalid_argument(std::string(kVariable) + ": " + e.what());
    }
    fromTheEnvironment = profile.get();
    return profile;
}

const FileSystemTraits& processFileSystem() { return fromTheEnvironment ? fromTheEnvironment->traits() : kProfiles[0]; }

std::string cannot(Ability ability) {
    const FileSystemTraits& fs = processFileSystem();
    const std::string on = std::string(" (file-system profile ") + fs.name + ")";
    switch (ability) {
        case Ability::Leases:
            if (fs.leaseError == 0) return "";
            return "this file system grants no leases, so nothing tells whether a program holds a file open for "
                   "writing" + on;
        case Ability::ExchangeNames:
            if (fs.renameFlags) return "";
            return "this file system cannot exchange two names" + on;
        case Ability::UnnamedFiles:
            if (fs.unnamedFiles) return "";
            return "this file system makes no unnamed files (O_TMPFILE)" + on;
    }
    // Reached only for a value outside the enumerators, which is treated as an ability the file
    // system has.
    return "";
}

}  // namespace testenv
