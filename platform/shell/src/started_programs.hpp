#pragma once
// Reaping the programs the shell starts: each child gets a background waiter, so no child is
// left as a zombie and the caller never blocks on it. The waiters are the one thing that runs
// off the user-interface thread (see the README's "Threads"): they share nothing with it but
// the count of running programs, under its lock.

#include <sys/types.h>

#include <functional>

namespace shell::detail {

// Hands `pid` (a child of this process) to a background waiter, which passes its wait status to
// `onEnd` (when given) on the waiter's thread, before waitForStartedPrograms counts it ended.
void reapInBackground(pid_t pid, std::function<void(int waitStatus)> onEnd = {});

}  // namespace shell::detail
