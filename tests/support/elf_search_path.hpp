#pragma once
// The folders an ELF file asks the dynamic loader to search for the libraries it needs (its
// RUNPATH and RPATH), as readelf reads them, and the check that none of them is read from the
// folder the loading program was started in.

#include <filesystem>
#include <string>
#include <vector>

namespace testenv {

// True when the file begins as every ELF file does.
bool isElf(const std::filesystem::path& file);

// The entries of one RUNPATH or RPATH, in order, empty entries included.
struct SearchPath {
    std::string tag;  // "RUNPATH" or "RPATH"
    std::vector<std::string> entries;
};
// Every search path `elf` names (none for a file that names none). Throws std::runtime_error
// when readelf cannot read the file.
std::vector<SearchPath> searchPaths(const std::filesystem::path& elf);

// True when the loader reads `entry` from the folder the program was started in: an empty
// entry, ".", or any folder named relative to it. A folder named from $ORIGIN (the file's own
// folder) or from the root is not.
bool readFromTheStartingFolder(const std::string& entry);

// Every ELF file under `folder` (all the way down), and, one a line, each search-path entry of
// theirs that is read from the starting folder.
struct SearchPathReport {
    std::vector<std::filesystem::path> examined;
    std::vector<std::string> faults;
};
SearchPathReport startingFolderEntries(const std::filesystem::path& folder);

}  // namespace testenv
