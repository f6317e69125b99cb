#include "files/file_system_clock.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "files/file_stamp.hpp"
#include "files/system_calls.hpp"
#include "files/unique_fd.hpp"

namespace files {

std::optional<std::int64_t> fileSystemNow(int dirFd) noexcept {
    int fd;
    do {
        fd = sys().openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    const UniqueFd owner(fd);
    struct stat st {};
    if (sys().fstat(fd, &st) != 0) return std::nullopt;
    return nanoseconds(st.st_ctim);
}

std::int64_t monotonicNow() noexcept {
    struct timespec now {};
    sys().clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

}  // namespace files
