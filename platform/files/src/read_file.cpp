#include "files/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/open.hpp"
#include "files/system_calls.hpp"
#include "files/unique_fd.hpp"

namespace files {

FileContents readRegularFile(int dirFd, const char* name, std::size_t limit, std::optional<std::int64_t> readStart,
                             struct stat* statOut) {
    FileContents out;
    const auto settledBy = [&](const FileStamp& stamp) { return readStart && stamp.settledBy(*readStart); };
    const auto failed = [&](int error) {
        out.error = error;
        out.text.clear();
        return std::move(out);
    };
    struct stat unused {};
    struct stat& st = statOut ? *statOut : unused;
    if (sys().fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return failed(errno);
    if (S_ISLNK(st.st_mode)) return failed(ELOOP);
    if (!S_ISREG(st.st_mode)) return failed(kNotRegularFile);
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        out.stamp = FileStamp::of(st);
        out.settled = settledBy(out.stamp);
        return failed(EFBIG);
    }
    int fd;
    do {
        fd = sys().openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failed(errno == ENXIO ? kNotRegularFile : errno);
    const UniqueFd owner(fd);
    // One read takes a file that kept the size it was looked at with: a read that gives less than
    // it was asked for has met the end (the size after the read says whether that end moved).
    // A file that grew meanwhile is read on until its end or the limit.
    const std::size_t cap = limit == SIZE_MAX ? limit : limit + 1;
    std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, cap);
    std::size_t used = 0;
    for (;;) {
        out.text.resize(wanted);
        const ssize_t n = sys().read(fd, out.text.data() + used, wanted - used);
        if (n < 0 && errno == EINTR) continue;
        // A regular file never says "try again": a FIFO that took the name meanwhile does.
        if (n < 0) return failed(errno == EAGAIN ? kNotRegularFile : errno);
        used += static_cast<std::size_t>(n);
        if (used < wanted || used == cap) break;
        wanted = std::min(cap, wanted * 2);
    }
    out.text.resize(used);
    const struct stat before = st;
    struct stat& after = st;
    if (sys().fstat(fd, &after) != 0) return failed(errno);
    // Opened meanwhile as something else (another entry took the name between the look and the open).
    if (!S_ISREG(after.st_mode)) return failed(kNotRegularFile);
    if (used > limit) {
        // It grew while it was read: perhaps a rewrite under way, which the unsettled stamp tells.
        out.stamp = FileStamp::of(after);
        return failed(EFBIG);
    }
    out.stamp = FileStamp::of(after);
    // The file as the read found it is the file as it was looked at, its length all that was
    // read, and nothing changed it from a tick before the read began.
    out.settled = out.stamp == FileStamp::of(before) && static_cast<std::uintmax_t>(after.st_size) == used &&
                  settledBy(out.stamp);
    return out;
}

}  // namespace files
