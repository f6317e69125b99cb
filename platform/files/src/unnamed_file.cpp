#include "unnamed_file.hpp"

#include <fcntl.h>

#include <cerrno>

#include "files/io.hpp"
#include "files/system_calls.hpp"

namespace files {

UniqueFd openUnnamed(int dirFd) noexcept {
    int fd;
    do {
        fd = sys().openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    // Refused for whatever cause (a file system without it; a kernel that does not know it,
    // which holds O_DIRECTORY and says EISDIR; ext4 says EPERM in a folder removed meanwhile):
    // the file made under its name meets the same cause, and says it as the system does there.
    return UniqueFd(fd);
}

UnnamedWritten writeUnnamed(int dirFd, std::string_view bytes, int attempts, const std::function<std::string()>& nextName,
                            const std::function<int(int fd)>& whole) {
    UnnamedWritten out;
    UniqueFd fd = openUnnamed(dirFd);
    if (!fd) return out;
    out.error = writeAll(fd.get(), bytes);
    if (out.error == 0 && whole) out.error = whole(fd.get());
    if (out.error != 0) return out;
    // Linked through the file's entry in /proc, which any user may link; linkat's AT_EMPTY_PATH would need a privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = nextName();
        if (sys().linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return {std::move(fd), std::move(name)};  // no error, whatever an earlier name met
        }
        out.error = errno;
        // No hard links here, or no /proc: the caller makes its file under its name.
        if (out.error == EPERM || out.error == EOPNOTSUPP || out.error == ENOENT || out.error == EXDEV) out.error = 0;
        if (out.error != EEXIST) return out;
    }
    return out;
}

}  // namespace files
