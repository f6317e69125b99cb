#include "log/home_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace globals {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string ExpandHomeFolder(const std::string& path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
    const std::string home = HomeFolder();
    if (home.empty()) return path;
    // "~/" after a home of "/" (root's in some containers) gives "/", not "//".
    if (path.size() > 1 && home.back() == '/') return home + path.substr(2);
    return home + path.substr(1);
}

}  // namespace globals
