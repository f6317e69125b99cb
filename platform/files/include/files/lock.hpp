#pragma once
// Advisory locks on whole files (flock): held through one open file description, so every descriptor of it shares the
// lock, and given up when the last of them is closed (a process that dies gives up its locks).

namespace files {

enum class LockMode { Shared, Exclusive };
enum class LockWait { UntilFree, No };

// Locks the file open as `fd`: 0 once held; EWOULDBLOCK when another holds it and `wait` is
// No; else the errno of the failure. A wait a signal interrupts goes on.
int lockFile(int fd, LockMode mode, LockWait wait);

}  // namespace files
