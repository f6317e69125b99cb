/*
 * Reads the loader search paths that ELF files carry and flags any entry the loader would resolve
 * against the folder the program was started in. `searchPaths` runs `readelf -d` and parses its
 * output, `isElf` picks the files worth asking about, and `readFromTheStartingFolder` judges each
 * entry. `startingFolderEntries` ties the three together over a whole tree.
 */
#include "elf_search_path.hpp"

#include "test_env.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testenv {

namespace fs = std::filesystem;

bool isElf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    // A file shorter than four bytes, or one that cannot be opened, fails the read and so counts
    // as not ELF.
    return in.read(magic, sizeof magic) && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

std::vector<SearchPath> searchPaths(const fs::path& elf) {
    const CommandResult dynamic = run({"readelf", "-d", elf.string()});
    if (dynamic.exitCode != 0)
        throw std::runtime_error("readelf -d " + elf.string() + " failed: " + dynamic.output);
    // A line of readelf's: " 0x...1d (RUNPATH)            Library runpath: [a:b]".
    std::vector<SearchPath> paths;
    std::istringstream lines(dynamic.output);
    for (std::string line; std::getline(lines, line);) {
        // Both tags are tried on every line; the parentheses keep "(RPATH)" from matching inside
        // "(RUNPATH)".
        for (const char* tag : {"RUNPATH", "RPATH"}) {
            if (line.find(std::string("(") + tag + ")") == std::string::npos) continue;
            const std::size_t open = line.find('[');
            // The last ']' is taken so that a bracket inside an entry does not cut the value
            // short.
            const std::size_t close = line.rfind(']');
            if (open == std::string::npos || close == std::string::npos || close < open)
                throw std::runtime_error("readelf -d " + elf.string() + ": unexpected line " + line);
            const std::string value = line.substr(open + 1, close - open - 1);
            SearchPath path{tag, {}};
            std::size_t start = 0;
            // Splitting keeps empty entries: "[a::b]" gives "a", "", "b", and "[]" gives a single
            // empty entry, which the check below treats as the starting folder.
            for (std::size_t colon; (colon = value.find(':', start)) != std::string::npos; start = colon + 1)
                path.entries.push_back(value.substr(start, colon - start));
            path.entries.push_back(value.substr(start));
            paths.push_back(path);
        }
    }
    return paths;
}

bool readFromTheStartingFolder(const std::string& entry) {
    if (entry.rfind('/', 0) == 0) return false;
    // The character after the name must be '/' or nothing, so "$ORIGINAL/lib" is still a relative
    // folder and returns true.
    for (const std::string origin : {"$ORIGIN", "${ORIGIN}"})
        if (entry.rfind(origin, 0) == 0 && (entry.size() == origin.size() || entry[origin.size()] == '/')) return false;
    return true;
}

SearchPathReport startingFolderEntries(const fs::path& folder) {
    SearchPathReport report;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Symlinked files are skipped so that a file reached through a link is neither examined
        // twice nor followed out of the tree.
        if (!entry.is_regular_file() || entry.is_symlink() || !isElf(entry.path())) continue;
        report.examined.push_back(entry.path());
        for (const SearchPath& path : searchPaths(entry.path()))
            for (const std::string& e : path.entries)
                if (readFromTheStartingFolder(e))
                    report.faults.push_back(entry.path().string() + ": " + path.tag + " entry \"" + e + "\"");
    }
    return report;
}

}  // namespace testenv
