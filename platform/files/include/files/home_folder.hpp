#pragma once
// The user's home folder, as a shell knows it: where the settings, the data folder and a typed "~" lead; and users and
// permissions as a message to the user names them.

#include <sys/types.h>

#include <string>

namespace files {

// HOME when it is set and not empty, else the home folder the password database gives the
// user; empty when neither is known (each caller says what it does then).
std::string homeFolder();

// The user's own data folder for this system: $XDG_DATA_HOME/tessaline when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/tessaline; empty when no home folder is known. Named, not made.
std::string userDataFolder();

// The login name of `uid`, else its number ("user 1001").
std::string userName(uid_t uid);
// A file's permission bits (of `mode`) as chmod takes them: "0640".
std::string modeText(mode_t mode);

}  // namespace files
