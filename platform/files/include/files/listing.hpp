#pragma once
// Listing a directory, judged by the state after it. A listing the file system gives in one call is one moment's
// entries (a rename in the directory waits for the call, or the call for it). One that takes several calls may pass
// over a name another program renames or adds between them, or give it under both its names (the order of a listing is
// the file system's, and a change moves entries within it); so such a listing tells whether the directory changed from
// a tick before it began, and its caller lists again, once that tick has passed, when it did.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_stamp.hpp"

namespace files {

struct ListedEntry {
    enum class Kind { Directory, Regular, SymbolicLink, Other };
    std::string name;
    Kind kind;
};

struct Listing {
    std::vector<ListedEntry> entries;  // every entry but "." and "..", in no particular order
    FileStamp stamp;                   // of the directory, taken after the listing
    // It names every entry the directory held at one moment: it came in one call, or no entry
    // changed from a tick before it began (by the directory's stamps before and after it).
    bool settled = false;
};

// Lists the directory open as `dirFd`, on a descriptor of its own (so that no other listing's position moves). Returns
// 0, or the errno of the call that failed, with `out` then empty. An entry whose kind the file system does not tell is
// looked at; one gone meanwhile is left out. `listStart`: the file system's time (fileSystemNow of the directory) taken
// before the listing; without it a listing of several calls is not settled.
int listDirectory(int dirFd, Listing& out, std::optional<std::int64_t> listStart = std::nullopt);

}  // namespace files
