#include "log/program_folder.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace globals {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    if (std::string home = environment("HOME"); !home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// Creates `folder` and its missing parents, each with mode 0700 (the user's private data).
void createPrivateFolder(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) return;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) createPrivateFolder(parent);
    ::mkdir(folder.c_str(), 0700);  // a failure shows where the folder is used
}

bool writableFolder(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

bool ProgramFolderOverridden() { return !environment("TESSALINE_PROGRAM_DIR").empty(); }

std::string UserDataFolder() {
    fs::path base = environment("XDG_DATA_HOME");
    if (base.empty() || !base.is_absolute()) {
        const std::string home = homeFolder();
        if (home.empty()) return {};
        base = fs::path(home) / ".local" / "share";
    }
    const fs::path folder = base / "tessaline";
    createPrivateFolder(folder);
    return folder.string();
}

std::string ProgramFolderFor(const std::string& executableFolder) {
    if (std::string dir = environment("TESSALINE_PROGRAM_DIR"); !dir.empty()) return dir;
    if (writableFolder(executableFolder)) return executableFolder;
    const std::string data = UserDataFolder();
    return data.empty() ? executableFolder : data;
}

std::string ProgramFolder() { return ProgramFolderFor(ExecutableFolder()); }

}  // namespace globals
