#pragma once
// Which file a path named when it was read, and in which state: the one validator of the
// registry's kept parse (read_cache.hpp).
//
// Two stats of one path that agree on device, inode, size, modification and change time name
// the same file with the same content, with one exception: a file's times come from a clock
// that moves in ticks, so a change made within the tick of the previous one may leave every
// field as it was. A read is therefore only "settled" when the file's last change lies more
// than a tick before the moment the read began; until then the identity it recorded cannot
// vouch for the content, and the next read looks at the bytes again.
//
// The tick is told by the stamp itself: a file system that stamps whole seconds (ext4 with
// small inodes, FAT, some network file systems) gives times without a fraction, and is given
// two seconds; one that stamps finer takes its times from the kernel's coarse clock, which
// moves every few milliseconds, and is given 50 ms. A file that changed on the very second is
// taken for the coarse kind, which only costs a re-read.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

namespace registry::detail {

// The ticks, in nanoseconds; the times are taken to come from this machine's clock.
inline constexpr std::int64_t kWholeSecondTick = 2'000'000'000;
inline constexpr std::int64_t kFineTick = 50'000'000;

inline std::int64_t nanoseconds(const struct timespec& t) noexcept {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;

    static FileIdentity of(const struct stat& st) noexcept {
        return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    }
    bool operator==(const FileIdentity&) const = default;

    // Whether a read that began at `readStart` (the real-time clock, taken before the file was
    // looked at) saw a content no later change can hide behind this identity.
    bool settledBy(std::int64_t readStart) const noexcept {
        const std::int64_t tick = changed % 1'000'000'000 == 0 ? kWholeSecondTick : kFineTick;
        return changed < readStart - tick;
    }
};

// The real-time clock now, in nanoseconds since the epoch: what file times are stamped from.
inline std::int64_t realTimeNow() noexcept {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

}  // namespace registry::detail
