#pragma once
// The program folder, where the workspace, the log and the single-instance lock live, chosen anew
// on each call (so it follows the environment); paths inside it are joined with "/":
//   - TESSALINE_PROGRAM_DIR, when set and not empty, whatever else holds;
//   - else, for the program as built, the folder the build put the executable in (named to the
//     program when it was compiled), when the user may write there;
//   - else the user's data folder, $XDG_DATA_HOME/tessaline (XDG_DATA_HOME unset, empty or not
//     absolute: ~/.local/share/tessaline), created 0700 when missing: where an installed program
//     keeps them, whoever runs it; nothing is ever written into an installed bin folder.

#include <string>

namespace globals {

// Raises error 76 (source "Tessaline") when the user's data folder is chosen but no home folder
// is known (neither XDG_DATA_HOME nor HOME is set, and the password database has none).
std::string ProgramFolder();

// The choice above for a program whose executable lies in `executableFolder`, built into
// `buildFolder`; raises as ProgramFolder does.
std::string ProgramFolderFor(const std::string& executableFolder, const std::string& buildFolder);

// True when TESSALINE_PROGRAM_DIR names the program folder.
bool ProgramFolderOverridden();

// The folder of the running executable (its real path, links resolved).
std::string ExecutableFolder();

// The folder the build put this program's executables in, as the build named it. An installed
// copy lies elsewhere; a build tree that has gone or moved names no folder that is there.
std::string BuildFolder();

// The user's data folder for the program, created (0700, and so are its missing parents) when
// missing; one that cannot be created is still named (writing there then fails where it writes).
// Empty when no home folder is known.
std::string UserDataFolder();

}  // namespace globals
