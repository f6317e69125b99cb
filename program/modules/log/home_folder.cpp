#include "log/home_folder.hpp"

#include "files/home_folder.hpp"

namespace globals {

std::string ExpandHomeFolder(const std::string& path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
    const std::string home = files::homeFolder();
    if (home.empty()) return path;
    // "~/" after a home of "/" (root's in some containers) gives "/", not "//".
    if (path.size() > 1 && home.back() == '/') return home + path.substr(2);
    return home + path.substr(1);
}

}  // namespace globals
