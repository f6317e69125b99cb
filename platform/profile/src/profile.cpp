/*
 * Implements the private-profile calls over INI files. A file name without '/' resolves into the
 * Windows folder, taken from TESSALINE_WINDIR or else from the XDG configuration folder; any other
 * name is used as a path. GetPrivateProfileString reads through detail::readFile and
 * detail::findValue, falling back to the default. WritePrivateProfileSection checks the entries
 * with detail::isWritable and rewrites the section through detail::changeFile and replaceSection.
 * Both return zero for every exception instead of letting it reach the caller.
 */
#include "profile/profile.hpp"

#include <system_error>

#include "files/home_folder.hpp"
#include "files/private_folders.hpp"
#include "ini_file.hpp"
#include "ini_text.hpp"
#include "vb/strings.hpp"

namespace profile {

namespace {

std::filesystem::path homeFolder() {
    const std::string home = files::homeFolder();
    // With no home folder, the configuration folder becomes relative to the working directory.
    return home.empty() ? "." : home;
}

bool isBareName(std::string_view fileName) { return fileName.find('/') == std::string_view::npos; }

}  // namespace

std::filesystem::path windowsFolder() {
    if (std::string dir = vb::Environ("TESSALINE_WINDIR"); !dir.empty()) return dir;
    std::filesystem::path config = vb::Environ("XDG_CONFIG_HOME");
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    if (config.empty() || config.is_relative()) config = homeFolder() / ".config";
    return config / "tessaline" / "windows";
}

std::filesystem::path resolveProfilePath(std::string_view fileName) {
    // "win.ini" becomes windowsFolder()/"win.ini", while "./win.ini" is used as given.
    if (isBareName(fileName)) return windowsFolder() / std::string(fileName);
    return std::filesystem::path(std::string(fileName));
}

std::uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, std::string& returned,
                                      std::uint32_t size, std::string_view fileName) {
    returned.clear();
    // A size of 0 leaves no room even for the NUL, so nothing is read and the result stays empty.
    if (size == 0) return 0;
    try {
        std::optional<std::string> value;
        // An empty file name, or a file readFile gives nothing for, falls through to the default.
        if (!fileName.empty()) {
            if (auto content = detail::readFile(resolveProfilePath(fileName)))
                value = detail::findValue(*content, section, key);
        }
        if (!value) {
            // Trailing spaces of the default are dropped: "abc  " gives "abc", and a default of
            // spaces alone gives "".
            const size_t last = defaultValue.find_last_not_of(' ');
            value = std::string(defaultValue.substr(0, last == std::string_view::npos ? 0 : last + 1));
        }
        // The caller's buffer holds size - 1 characters and the terminating NUL.
        returned = vb::Left(*value, size - 1);
        return static_cast<std::uint32_t>(vb::Len(returned));
    } catch (...) {
        returned.clear();
        return 0;
    }
}

int WritePrivateProfileSection(std::string_view section, std::string_view entries, std::string_view fileName) {
    try {
        const std::vector<std::string_view> lines = detail::splitEntries(entries);
        // An empty file name or an entry list that cannot be written returns 0 before any folder
        // or file is touched.
        if (fileName.empty() || !detail::isWritable(section, lines)) return 0;
        const std::filesystem::path file = resolveProfilePath(fileName);
        // The Windows folder always exists on the system the callers were written for; where it
        // cannot be made, the write below fails and says so.
        if (isBareName(fileName)) {
            try {
                files::makePrivateFolders(file.parent_path(), "Could not create the Windows folder");
            } catch (...) {
            }
        }
        // The changeFile result alone decides between 1 and 0.
        const bool written = detail::changeFile(file, [&](const std::string& content) {
            return detail::replaceSection(content, section, lines);
        });
        return written ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace profile
