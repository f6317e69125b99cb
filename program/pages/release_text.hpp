#pragma once
// The release text the pages show and the log records: "Release " followed by the program's
// major, minor and revision numbers joined by "." (the build's project version).

#include <string>

namespace pages {

std::string releaseText();

}  // namespace pages
