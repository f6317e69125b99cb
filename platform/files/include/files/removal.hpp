#pragma once
// The one way this library removes a file another program may have opened: a temporary of its writer's, a save the
// writer put at a target's name, or the file a save was built on, which a swap displaced. Each is removed only once
// proven by its contents, and never while a process may still write it: a write through a descriptor held open would go
// into a file no one can reach.
//
// The descriptor that reads the file to prove it first takes a read lease (writers.hpp), held across the proof and the
// removal only; the one judge of writers (writingNow) then decides: a file a process may still write stays
// (MayBeWritten), and so does one a process began to open for writing meanwhile (the lease is breaking). What stays is
// the caller's to put back or set aside and name, as another program's version.
//
// The name is looked at once more just before the unlink, which then removes the file only if it is still the one
// proven. One instant remains: a file renamed over the name between that look and the unlink would be removed in its
// place (Linux unlinks a name, not a file). The names removed this way are hidden temporaries' of this library, which
// no other program has cause to rename a file over; a rename over a contact's own name (`remove`, below) is the
// caller's instant to say.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace files {

struct Removal {
    enum class Outcome {
        Removed,   // proven and removed
        Gone,      // nothing has the name
        Unproven,  // not a regular file whose contents `proves` accepts: never removed (`reason`
                   // says why where it is no such file)
        MayBeWritten,  // proven, but a process may still write it: it stays (`reason` says which rule tells)
        Failed,    // could not be read or removed (`reason`): left as it is
    };
    Outcome outcome = Outcome::Gone;
    std::string reason;
    std::int64_t quietIn = 0;  // MayBeWritten for a recent write alone: WriterVerdict::quietIn
};

// Removes the regular file `name` of the directory open as `dirFd`, of at most `largestOwn` bytes,
// when `proves` accepts its contents and no process may still write it (above). Never a symbolic
// link or any other kind of entry, nor a file that took `name` before the last look (above).
// `remove`, given the stat of the file proven, removes it instead of an unlink (a rename over it,
// say): 0, or the errno it failed with.
Removal removeProven(int dirFd, const std::string& name, std::size_t largestOwn,
                     const std::function<bool(std::string_view contents)>& proves,
                     const std::function<int(const struct stat& proven)>& remove = {}) noexcept;

}  // namespace files
