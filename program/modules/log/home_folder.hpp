#pragma once
// The user's home folder, as a shell and the file dialog know it.

#include <string>

namespace globals {

// HOME when it is set and not empty, else the home folder the password database gives the
// user; empty when neither is known.
std::string HomeFolder();

}  // namespace globals
