#pragma once
// Reading a whole file that other programs may rewrite while it is read, judged by the state after the read: the entry
// is looked at first (a FIFO or device is never opened, a symbolic link never followed), opened without blocking, read,
// and only then stamped. A rewrite in place (truncated, then written) that meets the read moves the file's change time
// past the read's start (the file system's time, file_system_clock.hpp), so the stamp taken after the read tells that
// the text may be torn; one taken before it could not.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/file_stamp.hpp"

namespace files {

// A file's text as one read found it, and what vouches for it: what every reader of a file that others may rewrite
// keeps of the read (the contact store's reads, cached cards and items too).
struct TextAsRead {
    std::string text;
    // Of the file opened, taken after the read; all zero when none was (or, for a text this process wrote and has not
    // yet put in place, none is known).
    FileStamp stamp;
    // The stamp vouches for the text: the file is as it was looked at before it was opened, the text as long as the
    // file, and no change made after a tick before the read began can hide behind the stamp (FileStamp::settledBy). An
    // unsettled text may have met a rewrite: cut, emptied, or a mix of two versions.
    bool settled = false;

    // The stamp, where it vouches for the text: what a cache of the text keeps to know it still holds.
    std::optional<FileStamp> validator() const { return settled ? std::optional(stamp) : std::nullopt; }
};

struct FileContents : TextAsRead {
    // 0 once `text` holds what was read; else ENOENT (no entry), ELOOP (a symbolic link), kNotRegularFile (a FIFO,
    // device, socket or folder), EFBIG (over the limit, before or while it was read: `stamp` is then of the entry
    // looked at), or the errno of the call that failed.
    int error = 0;
};

// Reads the regular file `name` in the directory open as `dirFd` (AT_FDCWD: a path), at most `limit` bytes, without
// following a symbolic link. `readStart`: the file system's time (fileSystemNow of the file's folder) taken before the
// read; without it no read is settled. `st`, when given, holds the last stat of the file taken (its owner and mode,
// say), for a text read or refused as too large.
FileContents readRegularFile(int dirFd, const char* name, std::size_t limit,
                             std::optional<std::int64_t> readStart = std::nullopt, struct stat* st = nullptr);

}  // namespace files
