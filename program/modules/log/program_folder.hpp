#pragma once
// The program folder, where the workspace, the log and the help file live:
//   - TESSALINE_PROGRAM_DIR, when that is set and not empty;
//   - else the folder of the running executable, when the user may write there (a build tree,
//     or a copy of the program in the user's own folders);
//   - else the user's data folder for the program, $XDG_DATA_HOME/tessaline (with
//     XDG_DATA_HOME unset, empty or not absolute: ~/.local/share/tessaline), created with mode
//     0700 when missing: an installed program, whose folder belongs to the system.
// The choice is made anew on each call, so it follows the environment. Paths inside the
// folder are joined with "/".

#include <string>

namespace globals {

std::string ProgramFolder();

// The choice above for a program whose executable lies in `executableFolder`.
std::string ProgramFolderFor(const std::string& executableFolder);

// True when TESSALINE_PROGRAM_DIR names the program folder.
bool ProgramFolderOverridden();

// The folder of the running executable (its real path, links resolved).
std::string ExecutableFolder();

// The user's data folder for the program, created (0700, and so are its missing parents) when
// missing; a folder that cannot be created is still named, and what is written there then
// fails where it is written. Empty when the user's home folder is unknown.
std::string UserDataFolder();

}  // namespace globals
