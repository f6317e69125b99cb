#include "files/io.hpp"

#include <algorithm>
#include <cerrno>

#include "files/system_calls.hpp"

namespace files {

int readRest(int fd, std::string& out, std::size_t limit) {
    const std::size_t start = out.size();
    // Room for one byte past the limit, so that a file over it is told by its content, not its size.
    const std::size_t end = limit > std::numeric_limits<std::size_t>::max() - start - 1 ? std::numeric_limits<std::size_t>::max()
                                                                                    : start + limit + 1;
    std::size_t used = start;
    for (;;) {
        if (used == out.size()) {
            if (used == end) break;
            // The capacity the caller reserved first, then twice as much each time.
            const std::size_t next = out.capacity() > used + 1 ? out.capacity() : std::max(used * 2, used + 16384);
            out.resize(std::min(next, end));
        }
        const ssize_t n = sys().read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            out.resize(used);
            return error;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return used - start > limit ? EFBIG : 0;
}

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = sys().write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

}  // namespace files
