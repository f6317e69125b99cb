#pragma once
// A new file written before it has a name (O_TMPFILE) and linked under its name once whole, so
// that its name never shows less than all of it, and a writer killed meanwhile leaves nothing.

#include <filesystem>
#include <string>

#include "files/unique_fd.hpp"

namespace files {

// A new file with no name in the directory open as `dirFd`, open for writing, 0600 less what the
// umask withholds; an empty owner where the system makes none, for any cause (a writer then
// makes its file under its name, whose error, if any, is the true cause).
UniqueFd openUnnamed(int dirFd) noexcept;

// Links the file with no name open as `fd` under `name` in the directory open as `dirFd`: 0, or
// the errno (EEXIST when anything has the name: nothing is replaced).
int linkUnder(int fd, int dirFd, const std::string& name);

// Whether linkUnder's `error` means that the system cannot link such a file here (a file system
// without hard links, no /proc), where the caller makes the file under its name instead.
bool cannotLinkHere(int error) noexcept;

}  // namespace files
