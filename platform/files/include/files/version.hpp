#pragma once
// What is at a name, as a swap record tells versions apart (temporary_names.hpp): a regular file by the keyed code of
// its contents, so that content alone decides, however the file is stamped; any other entry (a symbolic link, folder,
// FIFO, socket or device), and a regular file that cannot be read or is larger than `largestOwn`, by a keyed code of
// its identity (device and inode), never opened or followed. No other program can make an entry pass for a version a
// record names.

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/keyed_code.hpp"

namespace files {

struct Version {
    int error = 0;  // 0; else why the entry could not be looked at (ENOENT: there is none)
    bool regular = false;
    // Why a regular file's contents could not be read (its code is then its identity's); 0 when read.
    int readError = 0;
    std::uint64_t code = 0;

    // Whether it is a regular file whose contents, read whole, have the code `contents`.
    bool holds(std::uint64_t contents) const noexcept { return error == 0 && regular && readError == 0 && code == contents; }
};

Version versionAt(const CodeKey& key, int dirFd, const std::string& name, std::size_t largestOwn);

}  // namespace files
