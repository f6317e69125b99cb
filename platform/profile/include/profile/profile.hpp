#pragma once
// The system's INI profile functions, as the program calls them on the driver INI files. Files
// are UTF-8. A name without a "/" lives in the Windows folder (TESSALINE_WINDIR, else
// $XDG_CONFIG_HOME/tessaline/windows, XDG_CONFIG_HOME defaulting to ~/.config); any other is used
// as given. A file is sections, each a line "[name]" and then "key=value" lines; lines beginning
// with ";" are comments. Section and key names ignore letter case and the blanks and tabs around
// names and values; of two sections of one name the first counts. Neither function raises: like
// the system's, they report through their result.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace profile {

// Copies the value of `key` in `section` of `fileName` into `returned`, or `defaultValue`
// (without its trailing blanks) when the file, the section or the key does not exist. A value
// enclosed in matching double or single quotes loses them. `size` is the caller's buffer in
// characters, its terminating NUL included: at most size - 1 characters are copied, never
// splitting one. Returns the number of characters copied (so 0 when size is 0).
std::uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, std::string& returned,
                                      std::uint32_t size, std::string_view fileName);

// Replaces the whole content of `section` of `fileName` with `entries` ("key=value" lines, each
// ended by a NUL, the list by a further NUL, "a=1\0b=2\0\0", or by the end of the view), creating
// the section at the end of the file, and the file, when missing. Every other section, comment and
// blank line outside the section's entries is kept byte for byte, comment and blank lines closing
// the section too (they introduce the next one). The file is replaced atomically, keeping its
// permissions. Returns 1 on success, 0 on failure: the folder does not exist (the Windows folder
// itself is created), the file is read-only or cannot be written, or the section name or an entry
// would break the file's structure (a line break, a "]" in the name, an entry opening a section).
int WritePrivateProfileSection(std::string_view section, std::string_view entries, std::string_view fileName);

// The Windows folder as the environment names it now.
std::filesystem::path windowsFolder();

// Where `fileName` lives (see above).
std::filesystem::path resolveProfilePath(std::string_view fileName);

}  // namespace profile
