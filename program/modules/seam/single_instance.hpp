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

// Takes the exclusive lock (flock) of `lockFile`, creating the file (0600) when missing, and holds
// it until the process ends in any way, so a crashed copy never blocks the next start. True when
// another process holds it, false once this process does (false again on a second call for the
// same path). A lock file that cannot be opened or locked for another reason gives false: most such
// starts are on a missing or read-only program folder, where no workspace can be written either,
// and refusing them would lock the user out for a fault of the lock alone.
bool lockHeldElsewhere(const std::string& lockFile);

inline constexpr const char* kInstanceLockName = "Tessaline.lock";

// Where the program keeps its lock file: "Tessaline.lock" in `programFolder`, next to the workspace
// and the log it guards, keyed to nothing in the environment, so every session of the user (another
// login, XDG_RUNTIME_DIR, the folder named through a link) finds it and two copies never run on one
// workspace; copies on different folders run side by side. The file stays when the program ends:
// removing it could let a starting copy lock a file that a later one no longer finds.
std::string instanceLockPath(const std::string& programFolder);

}  // namespace seam
