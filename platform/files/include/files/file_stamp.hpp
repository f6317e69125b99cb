#pragma once
// What one stat says of a file, as a cache's validator: the file a path names (device and inode) and its size,
// modification and change times. Two stamps of one path that agree name the same file with the same content, but for a
// change made within the tick of the previous one: the times come from a clock that moves in ticks. A cache that must
// see such changes keeps what it read only once the read is settled (settledBy); one told of every change by other
// means may compare alone.
//
// The tick is told by the stamp itself: a file system that stamps whole seconds (ext4 with small inodes, FAT, some
// network file systems) gives times without a fraction, and is given two seconds; a finer one stamps from the kernel's
// coarse clock, which moves every few milliseconds, and is given 50 ms. A file changed on the very second is taken for
// the coarse kind, which only costs a re-read.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "files/system_calls.hpp"

namespace files {

// The ticks, in nanoseconds, of the clock of the file system that stamped a file
// (file_system_clock.hpp: stamps are only ever compared with that clock).
inline constexpr std::int64_t kWholeSecondTick = 2'000'000'000;
inline constexpr std::int64_t kFineTick = 50'000'000;

inline std::int64_t nanoseconds(const struct timespec& t) noexcept {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Whether two stats are of one file (device and inode), whatever its content.
inline bool sameFile(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;

    static FileStamp of(const struct stat& st) noexcept {
        return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    }
    // The stamp of the file at `path` (symbolic links followed); nullopt when there is none, or a folder.
    static std::optional<FileStamp> of(const std::string& path) {
        struct stat st {};
        if (sys().fstatat(AT_FDCWD, path.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
        return of(st);
    }

    bool operator==(const FileStamp&) const = default;

    // Whether `now` stamps this file as it was but for a rename since (which moves the change time alone): the
    // validator of a file this process just renamed into place. Like any stamp, it may say a file changed, never that
    // its content did not.
    bool sameButMoved(const FileStamp& now) const noexcept {
        return device == now.device && inode == now.inode && size == now.size && modified == now.modified;
    }

    // Whether a read that began at `readStart` (the file system's time, fileSystemNow, taken
    // before the file was looked at) saw a content no later change can hide behind this stamp.
    bool settledBy(std::int64_t readStart) const noexcept { return changed < readStart - tick(); }

    // The tick of the clock that stamped this file.
    std::int64_t tick() const noexcept { return changed % 1'000'000'000 == 0 ? kWholeSecondTick : kFineTick; }
};

// How long from `now` (the file system's time) until a read would be settled by `stamp`: 0 when it already is, and
// never more than its tick whatever its times say: a stamp the clock has not reached yet stays unsettled, and its
// reader compares contents instead.
std::int64_t settleDelay(const FileStamp& stamp, std::int64_t now) noexcept;

// Sleeps `nanoseconds` (again where a signal interrupts it).
void pause(std::int64_t nanoseconds) noexcept;

}  // namespace files
