#include "files/unique_fd.hpp"

#include <cerrno>

#include "files/system_calls.hpp"

namespace files {

void UniqueFd::reset(int fd) noexcept {
    if (fd_ >= 0) sys().close(fd_);
    fd_ = fd;
}

int UniqueFd::close() noexcept {
    if (fd_ < 0) return 0;
    // Linux frees the descriptor even when close fails, so it is never closed a second time.
    const int rc = sys().close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
}

}  // namespace files
