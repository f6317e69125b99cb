#include "private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/random.hpp"
#include "files/system_calls.hpp"
#include "rename_no_replace.hpp"
#include "unnamed_file.hpp"

namespace files {

bool privateToThisUser(const struct stat& st) noexcept { return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0; }

NewPrivateFile writeNewPrivateFile(int dirFd, const std::filesystem::path& folder, const std::string& name,
                                   std::string_view bytes, std::string_view what) {
    const std::filesystem::path path = folder / name;
    // Written and synced before it has its name, and given one only where the file system shows it
    // as this user's alone.
    bool notPrivate = false;
    const auto privateAndSynced = [&](int fd) {
        struct stat st {};
        if (sys().fstat(fd, &st) != 0) return errno;
        if (!privateToThisUser(st)) {
            notPrivate = true;
            return EPERM;
        }
        return sys().fsync(fd) == 0 ? 0 : errno;
    };
    UnnamedWritten unnamed = writeUnnamed(dirFd, bytes, 1, [&] { return name; }, privateAndSynced);
    int error = unnamed.error;
    if (unnamed.fd) {
        error = unnamed.fd.close();  // some file systems (NFS) report a failed write only here
    } else if (error == 0 && !notPrivate) {
        // No file without a name here: written under a draft name, renamed once whole.
        const std::string draft = "." + name + "." + std::to_string(randomValue<std::uint32_t>());
        UniqueFd fd = openRegular(dirFd, draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (!fd) throw IoError(what, folder, errno);  // a folder that cannot be written: the draft is no file
        error = writeAll(fd.get(), bytes);
        if (error == 0) error = privateAndSynced(fd.get());
        if (error == 0) error = fd.close();
        if (error == 0) error = renameNoReplace(dirFd, draft.c_str(), name.c_str());
        if (error != 0) sys().unlinkat(dirFd, draft.c_str(), 0);
    }
    if (notPrivate) return NewPrivateFile::NotPrivateHere;
    if (error == EEXIST) return NewPrivateFile::Taken;
    if (error != 0) throw IoError(what, path, error);
    if (sys().fsync(dirFd) != 0) throw IoError("Could not flush the folder", folder, errno);
    return NewPrivateFile::Written;
}

}  // namespace files
