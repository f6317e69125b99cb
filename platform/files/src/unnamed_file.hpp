#pragma once
// A new file written before it has a name (O_TMPFILE) and linked under its name once whole, so
// that its name never shows less than all of it, and a writer killed meanwhile leaves nothing.

#include <functional>
#include <string>
#include <string_view>

#include "files/unique_fd.hpp"

namespace files {

// A new file with no name in the directory open as `dirFd`, open for writing, 0600 less what the
// umask withholds; an empty owner where the system makes none, for any cause (a writer then
// makes its file under its name, whose error, if any, is the true cause).
UniqueFd openUnnamed(int dirFd) noexcept;

// What writeUnnamed made.
struct UnnamedWritten {
    UniqueFd fd;       // the file, still open for writing; empty when none was linked
    std::string name;  // its name
    int error = 0;     // else why not: an errno (EEXIST: no name tried was free), or `whole`'s
};

// Writes `bytes` to a new file with no name in the directory open as `dirFd`, runs `whole` on its descriptor once
// written (0, or an error that fails the write: a sync, a check of the file), and links it under the first free name
// that `nextName` gives, in at most `attempts` tries; nothing is ever linked in place of another entry. Where the file
// system cannot make or link such a file (no O_TMPFILE, no hard links, no /proc), nothing is made and the error is 0:
// the caller makes the file its own way.
UnnamedWritten writeUnnamed(int dirFd, std::string_view bytes, int attempts, const std::function<std::string()>& nextName,
                            const std::function<int(int fd)>& whole = {});

}  // namespace files
