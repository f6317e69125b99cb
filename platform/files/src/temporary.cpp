#include "files/temporary.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/system_calls.hpp"
#include "unnamed_file.hpp"

namespace files {
namespace {

// A name taken costs one more try.
constexpr int kAttempts = 8;

}  // namespace

// Made empty, then given `other`'s: with nothing held, the assignment discards nothing.
Temporary::Temporary(Temporary&& other) noexcept { *this = std::move(other); }

Temporary& Temporary::operator=(Temporary&& other) noexcept {
    if (this != &other) {
        discard();
        dirFd_ = other.dirFd_;
        folder_ = std::move(other.folder_);
        target_ = std::move(other.target_);
        name_ = std::exchange(other.name_, {});
        written_ = other.written_;
        key_ = other.key_;
        writtenCode_ = other.writtenCode_;
        record_ = other.record_;
    }
    return *this;
}

void Temporary::discard() noexcept {
    if (name_.empty()) return;
    sys().unlinkat(dirFd_, name_.c_str(), 0);
    name_.clear();
}

std::filesystem::path Temporary::release() noexcept {
    std::filesystem::path where;
    try {
        where = path();
    } catch (...) {
        // Out of memory for the path: it is left all the same.
    }
    name_.clear();
    return where;
}

Temporary writeTemporary(const CodeKey& key, int dirFd, const std::filesystem::path& folder, std::string_view target,
                         std::string_view contents, mode_t mode) {
    const std::filesystem::path targetPath = folder / std::string(target);
    const std::string stem = names::stem(key, target);
    const std::uint64_t written = key.code(contents);
    const auto freshName = [&] { return names::unswapped(stem, names::randomCode(), written); };
    Temporary t;
    t.dirFd_ = dirFd;
    t.folder_ = folder;
    t.target_ = std::string(target);
    t.key_ = key;
    t.writtenCode_ = written;

    UnnamedWritten unnamed = writeUnnamed(dirFd, contents, kAttempts, freshName);
    if (unnamed.error == EEXIST) throw IoError("Could not find a free temporary file name for", targetPath, EEXIST);
    if (unnamed.error != 0) throw IoError("Could not write a temporary file for", targetPath, unnamed.error);
    UniqueFd fd = std::move(unnamed.fd);
    t.name_ = std::move(unnamed.name);  // from here on, a failure removes it
    for (int attempt = 0; !fd; ++attempt) {
        // Where no file can be made without a name, made under its name and written there.
        if (attempt == kAttempts) throw IoError("Could not find a free temporary file name for", targetPath, EEXIST);
        std::string name = freshName();
        fd = openRegular(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (!fd && errno != EEXIST) throw IoError("Could not create a temporary file for", targetPath, errno);
        if (!fd) continue;
        t.name_ = std::move(name);
        if (const int error = writeAll(fd.get(), contents)) throw IoError("Could not write the new contents of", targetPath, error);
    }
    struct stat st {};
    if (sys().fstat(fd.get(), &st) != 0) throw IoError("Could not inspect the new contents of", targetPath, errno);
    // Made 0600 less what the umask withholds, so never more open than asked; changed only when
    // that is not the mode wanted (for a new file it mostly is: looking costs nothing, a change an
    // inode update), and stamped again, as the change moves its change time.
    if ((st.st_mode & 07777) != mode) {
        if (sys().fchmod(fd.get(), mode) != 0) throw IoError("Could not set the permissions of the new file for", targetPath, errno);
        if (sys().fstat(fd.get(), &st) != 0) throw IoError("Could not inspect the new contents of", targetPath, errno);
    }
    t.written_ = FileStamp::of(st);
    // Some file systems (NFS) report a failed write only when the file is closed.
    if (const int error = fd.close()) throw IoError("Could not write the new contents of", targetPath, error);
    return t;
}

}  // namespace files
