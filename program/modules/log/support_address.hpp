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

}  // namespace merrorhandler
