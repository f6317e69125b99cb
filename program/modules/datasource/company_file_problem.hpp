#pragma once
// Why a company file cannot be opened, in plain words for the program log: the message boxes say
// only that something failed, and the driver's own words ("connect failed (14)", "file is not a
// database") name neither the file nor the cause a user can act on. The stand-in drivers' company
// files are SQLite databases holding the company's tables (DataFileInformation among them); a file
// is judged as the driver would meet it.

#include <string>

namespace datasource {

// Why the company file `path` cannot be opened, as the end of a sentence ("it is not there", "you
// may not read it (...)", "it is a text file, not a company file", "it is an empty database, not
// a company file", ...); "" when nothing about the file itself explains it (it is a company file
// as far as can be seen, or another program holds it). Reads at most the file's first bytes and
// the names of its tables; never waits, changes nothing, raises nothing.
std::string CompanyFileProblem(const std::string& path);

// The log line for a company file that cannot be opened: "Cannot open the company file <path>:
// <problem>" (without the blank and the path when none was chosen).
std::string CompanyFileProblemLine(const std::string& path, const std::string& problem);

}  // namespace datasource
