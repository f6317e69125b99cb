#include "files/open.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/system_calls.hpp"

namespace files {
namespace {

// The entry `name` as the open would meet it: through a final symbolic link unless O_NOFOLLOW.
int inspect(int dirFd, const char* name, int flags, struct stat& st) {
    return sys().fstatat(dirFd, name, &st, (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0);
}

UniqueFd refuse(int error) {
    errno = error;
    return UniqueFd();
}

}  // namespace

std::string errorText(int error) {
    if (error == kNotRegularFile) return "not a regular file";
    // Every name here is opened without following a link: a link is what ELOOP says.
    if (error == ELOOP) return "a symbolic link";
    return std::strerror(error);
}

UniqueFd openRegular(int dirFd, const char* name, int flags, mode_t mode, struct stat* out) {
    struct stat st {};
    if (inspect(dirFd, name, flags, st) == 0) {
        if ((flags & O_CREAT) && (flags & O_EXCL)) return refuse(EEXIST);
        if (S_ISLNK(st.st_mode)) return refuse(ELOOP);  // only met with O_NOFOLLOW
        if (!S_ISREG(st.st_mode)) return refuse(kNotRegularFile);
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        return UniqueFd();
    }
    int fd;
    do {
        fd = sys().openat(dirFd, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    // A FIFO that took the name meanwhile, opened for writing with no reader.
    if (fd < 0) return refuse(errno == ENXIO ? kNotRegularFile : errno);
    UniqueFd owner(fd);
    int error = 0;
    if (sys().fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = kNotRegularFile;
    } else if (!(flags & O_NONBLOCK)) {
        const int status = sys().fcntl(fd, F_GETFL, 0);
        if (status < 0 || sys().fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error != 0) {
        owner.reset();
        // Created here (O_EXCL) and refused: nothing of it is anyone else's.
        if ((flags & O_CREAT) && (flags & O_EXCL)) sys().unlinkat(dirFd, name, 0);
        return refuse(error);
    }
    if (out) *out = st;
    return owner;
}

UniqueFd openDirectory(int dirFd, const char* name, bool followLink) {
    int fd;
    do {
        fd = sys().openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW), 0);
    } while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

}  // namespace files
