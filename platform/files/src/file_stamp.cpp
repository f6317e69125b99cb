/*
 * Times waits on file stamps: how long until a stamp's change lies more than a tick in the past,
 * and a sleep that outlasts signals.
 */
#include "files/file_stamp.hpp"

#include <algorithm>
#include <cerrno>

#include "files/system_calls.hpp"

namespace files {

std::int64_t settleDelay(const FileStamp& stamp, std::int64_t now) noexcept {
    // With changed 100, tick 10 and now 105, this gives 100+10+1-105 = 6. The result is clamped to
    // between 0 and one tick.
    return std::clamp<std::int64_t>(stamp.changed + stamp.tick() + 1 - now, 0, stamp.tick());
}

void pause(std::int64_t nanoseconds) noexcept {
    if (nanoseconds <= 0) return;
    struct timespec rest {static_cast<std::time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
    // nanosleep writes the time still owed into rest, so a sleep interrupted by a signal resumes
    // for the remainder only.
    while (sys().nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

}  // namespace files
