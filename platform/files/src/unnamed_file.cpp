#include "unnamed_file.hpp"

#include <fcntl.h>

#include <cerrno>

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

int linkUnder(int fd, int dirFd, const std::string& name) {
    // Through the file's entry in /proc, which any user may link; linkat's AT_EMPTY_PATH would
    // need a privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return sys().linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool cannotLinkHere(int error) noexcept { return error == EPERM || error == EOPNOTSUPP || error == ENOENT || error == EXDEV; }

}  // namespace files
