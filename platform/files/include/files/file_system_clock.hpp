#pragma once
// Time as the file system holding a folder tells it: what the stamps of its files are compared
// with. A file system's clock need not be the program's: a network file server's runs apart, and
// the program's own clock may be stepped. So a file's stamp is never compared with the program's
// clock: the folder is asked, by a file made in it for the purpose, which the file system stamps
// now (as a version control system judges its racily clean index entries by its index file's own
// time). The file is unnamed (O_TMPFILE): nothing is left in the folder however the program ends.

#include <cstdint>
#include <optional>

namespace files {

// The file system's time now in the folder open as `dirFd`, in nanoseconds since the epoch;
// nothing when it cannot be asked (a file system without unnamed files, a folder this user may
// not write): then no stamp is judged by time, and what only time could tell stays undecided.
std::optional<std::int64_t> fileSystemNow(int dirFd) noexcept;

// The program's monotonic clock, in nanoseconds: how long a wait has lasted, never what a stamp
// is compared with.
std::int64_t monotonicNow() noexcept;

}  // namespace files
