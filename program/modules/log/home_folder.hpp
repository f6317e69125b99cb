#pragma once
// The "~" of a typed path, as a shell and the file dialog read it.

#include <string>

namespace globals {

// `path` with a leading "~" standing alone or before a "/" replaced by the home folder
// (files::homeFolder), as a shell reads it; any other path, "~name" and a later "~" included, is
// returned as it is, and so is every path while the home folder is unknown.
std::string ExpandHomeFolder(const std::string& path);

}  // namespace globals
