#pragma once
// Reaping the programs the shell starts: each child gets a background waiter, so none is left a
// zombie and the caller never blocks on it. The waiters are the one thing off the user-interface
// thread (docs/DEVELOPING.md, "Threads"); they share with it only the count of running programs,
// raised by that thread and lowered by the waiters while waitForStartedPrograms waits on it, and
// the waiters themselves, which it joins: the one case the lock in started_programs.cpp serves. An `onEnd` runs on the waiter and touches none
// of the program's own state: what the user must hear goes through seam::PostUiWork (its own lock).

#include <sys/types.h>

#include <functional>

namespace shell::detail {

// Hands `pid` (a child of this process) to a background waiter, which passes its wait status to
// `onEnd` (when given) on the waiter's thread, before waitForStartedPrograms counts it ended.
void reapInBackground(pid_t pid, std::function<void(int waitStatus)> onEnd = {});

}  // namespace shell::detail
