#pragma once
// Reaping the programs the shell starts: each child gets a background waiter, so no child is
// left as a zombie and the caller never blocks on it. The waiters are the one thing that runs
// off the user-interface thread (see docs/DEVELOPING.md, "Threads"). What they share with it is the
// count of running programs, which the user-interface thread raises and waitForStartedPrograms
// waits on while the waiters lower it: that is the one case the lock in started_programs.cpp
// serves. An `onEnd` runs on the waiter and so touches nothing of the program's own state:
// whatever the user must hear of it goes through seam::PostUiWork, which has its own lock.

#include <sys/types.h>

#include <functional>

namespace shell::detail {

// Hands `pid` (a child of this process) to a background waiter, which passes its wait status to
// `onEnd` (when given) on the waiter's thread, before waitForStartedPrograms counts it ended.
void reapInBackground(pid_t pid, std::function<void(int waitStatus)> onEnd = {});

}  // namespace shell::detail
