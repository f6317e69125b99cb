#pragma once
// Whether another copy of the program is running, through the program's seam. The program
// installs a check that holds a lock file (holdInstanceLock); tests install one that answers as
// scripted. Without a check nothing is known of other copies and the answer is false.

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
// false once this process holds it (a second call for the same file in this process is
// false again). A lock file that cannot be opened or locked for another reason gives false:
// a start the check cannot decide is not refused.
bool lockHeldElsewhere(const std::string& lockFile);

// Where the program keeps its lock file: "tessaline.lock" in $XDG_RUNTIME_DIR when that names
// an existing folder, else "Tessaline.lock" in `programFolder`.
std::string instanceLockPath(const std::string& programFolder);

}  // namespace seam
