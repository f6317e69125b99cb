#pragma once
// Reading and writing a whole file through its descriptor, again where a signal interrupts a
// call or a call takes only part.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace files {

// Appends the rest of the file open as `fd` to `out`, at most `limit` bytes of it: 0, the errno of the read that
// failed, or EFBIG when the file holds more than `limit` bytes from where the read began (`out` then holds part of it).
// `out`'s capacity is a hint: reserve the size the file is expected to have.
int readRest(int fd, std::string& out, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Writes all of `data` to the file open as `fd`: 0, or the errno of the write that failed (EIO
// for one that wrote nothing).
int writeAll(int fd, std::string_view data);

}  // namespace files
