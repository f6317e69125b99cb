#pragma once
// The outside registry helper as the program's callers use it: one object per caller, created by
// class id through its registration (the program never links it), asked for string values under
// HKEY_LOCAL_MACHINE, released when the object goes. Keys the program uses: kSettingsKey (its
// settings), kOdbcDriversKey (the ODBC driver list) and the App Paths keys (appPathsKey).

#include <string>
#include <string_view>

#include "registryhelper/registry_helper.hpp"
#include "tessaline/generated_setting.hpp"

namespace settings {

inline constexpr const char* kSettingsKey = tessaline::kSettingsKey;
inline constexpr const char* kOdbcDriversKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
inline constexpr const char* kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\<program>".
std::string appPathsKey(std::string_view program);

class RegistryHelperClient {
public:
    // Creates the helper; raises 429 when it is not registered or cannot be loaded.
    RegistryHelperClient();

    // The string value `valueName` ("" for the key's default value) of `key`, or "" when the
    // key or the value does not exist. Raises the helper's errors (a damaged registry, a value
    // that is not a string).
    std::string ReadValue(std::string_view key, std::string_view valueName);
    // Stores `value` as string value `valueName` of `key`, creating the key. Raises on failure.
    void WriteValue(std::string_view key, std::string_view valueName, std::string_view value);

private:
    com::ComPtr<IRegistryHelper> helper_;
};

}  // namespace settings
