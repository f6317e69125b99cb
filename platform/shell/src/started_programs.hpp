#pragma once
// Reaping the programs the shell starts: each child gets a background waiter, so no child is
// left as a zombie and the caller never blocks on it.

#include <sys/types.h>

namespace shell::detail {

// Hands `pid` (a child of this process) to a background waiter.
void reapInBackground(pid_t pid);

}  // namespace shell::detail
