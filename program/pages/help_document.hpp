#pragma once
// The help document every Help button opens with the desktop's viewer: "launch.chm", or where that
// is not there, the program's own HTML edition, "launch.html" (the desktop has no viewer for the
// former). It is looked for in the program folder (log/program_folder.hpp); unless
// TESSALINE_PROGRAM_DIR names that folder, then beside the executable and in the installed library
// folder (<executable folder>/../lib/tessaline). When no folder holds either, the answer is the
// program folder's "launch.chm", which the shell then reports as not found.

#include <string>
#include <vector>

namespace pages {

inline constexpr const char* kHelpFileName = "launch.chm";
inline constexpr const char* kHelpDocumentName = "launch.html";
// Said under the shell's failure when the document is there but could not be shown.
inline constexpr const char* kOpenHelpByHandText = "The help is in this file: open it by hand to read it.";

std::string HelpDocument();

// The search itself: in each of `folders` in order, "launch.chm" and then "launch.html"; the
// first file that exists, else `missing`.
std::string FindHelpDocument(const std::vector<std::string>& folders, const std::string& missing);

}  // namespace pages
