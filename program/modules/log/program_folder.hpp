#pragma once
// The program folder, where the workspace, the log and the help file live: the folder of the
// running executable, or TESSALINE_PROGRAM_DIR when that is set and not empty. Paths inside it
// are joined with "/".

#include <string>

namespace globals {

std::string ProgramFolder();

}  // namespace globals
