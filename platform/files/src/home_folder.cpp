/*
 * Finds the user's folders and display texts: the home folder from HOME, else the password
 * database; the data folder under XDG_DATA_HOME or the home; and a user or mode as readable text.
 */
#include "files/home_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace files {

std::string homeFolder() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // getpwuid_r gets a fixed 16 KiB buffer; any failure, ERANGE included, leaves the home empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

std::string userDataFolder() {
    // XDG_DATA_HOME counts only as an absolute path.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return std::string(data) + "/tessaline";
    const std::string home = homeFolder();
    // With no home known, an empty string says there is no data folder.
    return home.empty() ? std::string() : home + "/.local/share/tessaline";
}

std::string userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name) {
        return found->pw_name;
    }
    // Uid 1000 with no name becomes "user 1000".
    return "user " + std::to_string(uid);
}

std::string modeText(mode_t mode) {
    char text[8];
    // Only the permission and special bits are kept, as four octal digits: 0100644 gives "0644".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace files
