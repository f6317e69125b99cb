#pragma once
// The support address that the error box asks the user to write to: the registry value
// "SupportAddress" under HKEY_LOCAL_MACHINE "Software\Varnholt Systems\Tessaline", or
// kDefaultSupportAddress when that value is missing, empty or cannot be read.

#include <string>

#include "tessaline/generated_setting.hpp"

namespace merrorhandler {

inline constexpr const char* kSupportAddressKey = tessaline::kSettingsKey;
inline constexpr const char* kSupportAddressValue = "SupportAddress";
inline constexpr const char* kDefaultSupportAddress = "support@varnholt.example";

// Never raises.
std::string SupportAddress();

// The program's text setting `valueName` under the same key, without surrounding blanks, or
// `defaultValue` when it is missing, empty, blank or cannot be read (program_settings.hpp reads
// its settings through it too). Never raises.
std::string SettingText(const char* valueName, const char* defaultValue);

}  // namespace merrorhandler
