#pragma once
// Putting right what a killed writer left in a directory: its temporaries (temporary.hpp).
//
// A temporary a writer left is one of three things, told apart by its swap record:
// - its own new contents, never placed (no record, or the record's own code): removed;
// - the file its save was built on, displaced by the swap that put the save in place (the
//   record's basis code): removed, as the save in place holds it;
// - a file another program put at the target in the instant before the swap: never removed. It
//   goes back to its name when the name holds the killed writer's save, as the writer would have
//   done (swapped back), or when the name is free. When the name holds another program's file,
//   the newer of the two (by modification time) takes the name and the older is kept; when the
//   system refuses, it is kept where it is. What is kept is reported, and looked at again at the
//   next recovery.
// Anything else under a temporary's name (a link, a folder) is left alone.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct Recovery {
    // Temporaries removed: a writer's own contents, or files its saves had replaced.
    std::size_t removed = 0;
    // Targets that got another program's file back.
    std::vector<std::string> restored;
    // Another program's files left under a temporary's name, each with why it could not go back.
    struct KeptAside {
        std::string name;    // the temporary's entry name
        std::string target;  // the entry name it belongs at
        std::string reason;
    };
    std::vector<KeptAside> keptAside;
};

// Recovers the temporaries in the directory open as `dirFd` whose target `wanted` accepts. The
// caller holds the lock that every writer of these temporaries writes under (temporary.hpp).
// Failures to remove are passed over (what is left is the caller's own clutter, for the next
// time); a file another program wrote is never removed.
Recovery recoverStaleTemporaries(int dirFd, const std::function<bool(std::string_view target)>& wanted) noexcept;

}  // namespace files
