/*
 * Picks the program folder afresh on each call. An environment override wins, then the running
 * executable's folder when it is the build folder and can be written, then the user's data folder.
 * It raises when no folder can be named at all.
 */
#include "log/program_folder.hpp"

#include <unistd.h>

#include <filesystem>

#include "files/home_folder.hpp"
#include "files/io_error.hpp"
#include "files/private_folders.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace globals {

namespace {

namespace fs = std::filesystem;

constexpr int kPathNotFound = 76;

bool writableFolder(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// True when both name one folder that is there (links and spellings aside).
bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where /proc gives no link, the working directory stands in; if that fails too, the result is
    // "".
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string BuildFolder() { return TESSALINE_BUILD_BINDIR; }

bool ProgramFolderOverridden() { return !vb::Environ("TESSALINE_PROGRAM_DIR").empty(); }

std::string UserDataFolder() {
    const std::string folder = files::userDataFolder();
    try {
        // Only IoError is swallowed; any other exception still propagates to the caller.
        files::makePrivateFolders(folder, "Could not create the user's data folder");
    } catch (const files::IoError&) {
        // Named all the same: a failure shows where the folder is used.
    }
    return folder;
}

std::string ProgramFolderFor(const std::string& executableFolder, const std::string& buildFolder) {
    if (std::string dir = vb::Environ("TESSALINE_PROGRAM_DIR"); !dir.empty()) return dir;
    // Both folders must exist and be one folder, and the user needs write and search access to it.
    if (sameFolder(executableFolder, buildFolder) && writableFolder(executableFolder)) return executableFolder;
    std::string data = UserDataFolder();
    // Reached only when no home folder is known, since the data folder is otherwise named even if
    // it could not be created.
    if (data.empty())
        vb::RaiseError(kPathNotFound, "Tessaline",
                       "Cannot place the program folder: neither TESSALINE_PROGRAM_DIR, XDG_DATA_HOME nor HOME is "
                       "set, and the password database gives no home folder");
    return data;
}

std::string ProgramFolder() { return ProgramFolderFor(ExecutableFolder(), BuildFolder()); }

}  // namespace globals
