#pragma once
// The user's data-source file, where the installer writes the user's data sources: the file
// ODBCINI names, else .odbc.ini in the home folder of the password database (not $HOME), as
// unixODBC finds it.

#include <string>

namespace odbcdrivers {

// The file's path; empty when there is none to name (no ODBCINI, no home folder known).
std::string userDataSourcesFile();

// Before the installer writes the user's data sources (its mode the user's or both): makes a
// missing file empty and readable by the user alone (0600), like the program's other files of the
// user; the installer would make it readable by all (umask) and then keep that mode. A file that is
// there stays as it is, content and mode; nothing is made through a link; one that cannot be made
// is left to the installer, which reports its own failure to write.
void makeUserDataSourcesPrivateWhenMissing();

} // namespace odbcdrivers
