#pragma once
// Whether another copy of the program is running, through the program's seam. The program
// installs a check that holds a lock file (lockHeldElsewhere); tests install one that answers
// as scripted. Without a check nothing is known of other copies and the answer is false.

#include <functional>
#include <string>

namespace seam {

// True when another copy of the program is already running.
bool AnotherInstanceRunning();

using InstanceCheckHandler = std::function<bool()>;

// Installs the check (an empty function restores the default); returns the previous one.
InstanceCheckHandler setInstanceCheckHandler(InstanceCheckHandler handler);

// Takes the exclusive lock (flock) of `lockFile`, creating the file (0600) when missing, and
// holds it until the process ends; the system drops it when the process ends in any way, so
// a crashed copy never blocks the next start. Returns true when another process holds it,
// false once this process holds it (a second call for the same path in this process is
// false again). A lock file that cannot be opened or locked for another reason gives false:
// a start the check cannot decide is not refused. Most such starts are on a program folder
// that is missing or read-only, where no workspace can be written either; refusing them
// would lock the user out for a fault of the lock alone.
bool lockHeldElsewhere(const std::string& lockFile);

inline constexpr const char* kInstanceLockName = "Tessaline.lock";

// Where the program keeps its lock file: "Tessaline.lock" in `programFolder` itself, next to
// the workspace and the log it guards. The lock is keyed to the folder and to nothing in the
// environment, so every session of the user (another login, another XDG_RUNTIME_DIR, the
// folder named through a link) finds it, and two copies never run on one workspace; copies
// on different program folders run side by side. The file stays when the program ends:
// removing it could let a starting copy lock a file that a later one no longer finds.
std::string instanceLockPath(const std::string& programFolder);

}  // namespace seam
