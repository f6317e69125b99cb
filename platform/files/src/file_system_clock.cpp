#include "files/file_system_clock.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "files/file_stamp.hpp"
#include "files/system_calls.hpp"
#include "files/unique_fd.hpp"
#include "unnamed_file.hpp"

namespace files {

std::optional<std::int64_t> fileSystemNow(int dirFd) noexcept {
    const UniqueFd unnamed = openUnnamed(dirFd);
    if (!unnamed) return std::nullopt;
    struct stat st {};
    if (sys().fstat(unnamed.get(), &st) != 0) return std::nullopt;
    return nanoseconds(st.st_ctim);
}

std::int64_t monotonicNow() noexcept {
    struct timespec now {};
    sys().clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

}  // namespace files
