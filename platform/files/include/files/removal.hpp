#pragma once
// The one way this library removes a file another program may have opened: a temporary of its
// writer's, a save the writer put at a target's name, or the file a save was built on, which a
// swap displaced. Each is removed only once proven by its contents, and never while a process may
// still write it: a write through a descriptor held open would go into a file no one can reach.
//
// The descriptor that reads the file to prove it first takes a read lease (writers.hpp), held
// across the proof and the removal only:
// - refused (a process holds it open for writing): it stays (MayBeWritten);
// - granted: it is proven and removed, unless a process began to open it for writing meanwhile
//   (the lease is breaking: MayBeWritten);
// - none to be had (another user's file, no leases there): a proven file is removed only when not
//   written within kRewriteWindow by its file system's clock (else MayBeWritten, in doubt).
// What stays is the caller's to put back or set aside and name, as another program's version.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
};

// Removes the regular file `name` of the directory open as `dirFd`, of at most `largestOwn` bytes,
// when `proves` accepts its contents and no process may still write it (above). Never a symbolic
// link or any other kind of entry, never the file of another name that took `name` meanwhile.
// `remove` removes it instead of an unlink (a rename over it, say): 0, or the errno it failed with.
Removal removeProven(int dirFd, const std::string& name, std::size_t largestOwn,
                     const std::function<bool(std::string_view contents)>& proves,
                     const std::function<int()>& remove = {}) noexcept;

}  // namespace files
