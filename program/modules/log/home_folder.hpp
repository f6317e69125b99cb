#pragma once
// The user's home folder, as a shell and the file dialog know it, and the "~" of a typed path.

#include <string>

namespace globals {

// HOME when it is set and not empty, else the home folder the password database gives the
// user; empty when neither is known.
std::string HomeFolder();

// `path` with a leading "~" standing alone or before a "/" replaced by the home folder, as a
// shell reads it ("~" is the home folder itself, "~/a.dat" a file in it); any other path,
// "~name" and a "~" further on included, is returned as it is, and so is every path while the
// home folder is unknown.
std::string ExpandHomeFolder(const std::string& path);

}  // namespace globals
