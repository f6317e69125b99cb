#pragma once
// The user's data-source file, where the installer writes the user's data sources: the file
// ODBCINI names, else .odbc.ini in the home folder of the password database (not $HOME), as
// unixODBC finds it.

#include <string>

namespace odbcdrivers {

// The file's path; empty when there is none to name (no ODBCINI, no home folder known).
std::string userDataSourcesFile();

// Before the installer writes the user's data sources (its mode is the user's or both): makes
// the file where it is missing, empty and readable by the user alone (0600), as the user's
// other files of the program are; the installer would make it readable by all (its mode comes
// from the umask) and then keeps the mode of the file it rewrites. A file that is there is the
// user's and stays as it is, content and mode; nothing is made through a link. A file that
// cannot be made is left to the installer, which reports its own failure to write.
void makeUserDataSourcesPrivateWhenMissing();

} // namespace odbcdrivers
