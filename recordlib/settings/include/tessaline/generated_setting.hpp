#pragma once
// Settings that hold a secret the system never builds into a binary: the value lives in the
// registry under HKEY_LOCAL_MACHINE "Software\Varnholt Systems\Tessaline"; when it is missing or
// empty, a fresh one of letters and digits is drawn once from the system's random source and
// stored, and every later reader gets that stored value. The workspace database password
// (workspace_password.hpp) and the program's default-manager password are settings of this kind.
// Callers never log, show or put such a value in an error text.

#include <cstddef>
#include <string>

namespace registry {
class Registry;
}

namespace tessaline {

// The key under HKEY_LOCAL_MACHINE that holds every setting of the system.
inline constexpr const char* kSettingsKey = "Software\\Varnholt Systems\\Tessaline";

inline constexpr std::size_t kGeneratedPasswordLength = 13;

// A fresh password of `length` letters and digits from the system's random source, every
// character equally likely. Raises 75 when the random source cannot be read.
std::string generatePassword(std::size_t length = kGeneratedPasswordLength);

// The stored value `valueName` under the settings key; when it is missing or empty, one of
// `length` letters and digits is generated and stored first. When two processes create it at
// once, both return the one that stayed. Raises the registry's errors, or 75 when the random
// source cannot be read.
std::string generatedSetting(registry::Registry& reg, const char* valueName,
                             std::size_t length = kGeneratedPasswordLength);

}  // namespace tessaline
