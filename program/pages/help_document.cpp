/*
 * Finds the help document to open. HelpDocument builds the folders in order (the program folder,
 * and, unless that folder is overridden, the executable's folder and the library folder reached
 * from it), then FindHelpDocument returns the first file found there.
 */
#include "pages/help_document.hpp"

#include <filesystem>

#include "log/program_folder.hpp"

namespace pages {

std::string FindHelpDocument(const std::vector<std::string>& folders, const std::string& missing) {
    for (const std::string& folder : folders) {
        for (const char* name : {kHelpFileName, kHelpDocumentName}) {
            const std::string path = folder + "/" + name;
            std::error_code ec;
            // The error_code overload treats a folder that cannot be read as holding no file
            // instead of throwing, so the search goes on to the next name or folder.
            if (std::filesystem::is_regular_file(path, ec)) return path;
        }
    }
    return missing;
}

std::string HelpDocument() {
    const std::string programFolder = globals::ProgramFolder();
    std::vector<std::string> folders{programFolder};
    if (!globals::ProgramFolderOverridden()) {
        const std::string executableFolder = globals::ExecutableFolder();
        folders.push_back(executableFolder);
        folders.push_back(
            (std::filesystem::path(executableFolder) / TESSALINE_LIBDIR_FROM_BINDIR).lexically_normal().string());
    }
    return FindHelpDocument(folders, programFolder + "/" + kHelpFileName);
}

}  // namespace pages
