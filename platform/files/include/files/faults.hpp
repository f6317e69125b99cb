#pragma once
// Test seam: a test installs a fault hook to make this library's system calls fail as a failing
// disk would, or to take a step of its own at the moment a call is made (another process
// editing a file while saves are pending, say). The shipped program installs none; without one
// each call costs the test of one pointer.

#include <functional>
#include <string_view>

namespace files {

enum class FileCall {
    Open,  // openRegular: `fd` the directory the name is opened in (AT_FDCWD for a path), `name` it
    Read,  // a read of the open file `fd`
    Write, // a write to the open file `fd`
    Sync,  // syncContents: `fd` the folder of the first temporary, `name` its target
    Place, // place and exchange, right before the rename: `fd` the folder, `name` the target
};

// 0 lets the call run; an errno makes it fail with that error, as the system would.
using FaultHook = std::function<int(FileCall call, int fd, std::string_view name)>;

// Installs `hook` for every later call of this library in the process (an empty hook removes
// it); returns the hook it replaces. Tests only.
FaultHook installFaultHook(FaultHook hook);

namespace detail {
// The error the installed hook gives `call`, or 0.
int injectedFault(FileCall call, int fd, std::string_view name);
}  // namespace detail

}  // namespace files
