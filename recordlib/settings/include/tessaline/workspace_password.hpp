#pragma once
// The workspace database password: one setting that the program (which creates the
// workspace) and the record library (which opens it) share. It lives in the registry value
// "WorkspacePassword" under HKEY_LOCAL_MACHINE "Software\Varnholt Systems\Tessaline". When
// the value is missing or empty, a password of 13 letters and digits is drawn once from the
// system's random source and stored, so no password is built into a binary
// (generated_setting.hpp).
//
// The password is a secret: callers never log it, show it or put it in an error text.
//
// CMake target: tessaline_workspace_password (static). Include "tessaline/workspace_password.hpp".

#include <string>

#include "tessaline/generated_setting.hpp"

namespace tessaline {

inline constexpr const char* kWorkspacePasswordValue = "WorkspacePassword";
inline constexpr size_t kWorkspacePasswordLength = 13;

// The stored password, creating and storing one first when there is none. Raises the
// registry's errors, or 75 when the random source cannot be read.
std::string workspacePassword(registry::Registry& reg);
// The same, in the registry file the environment names.
std::string workspacePassword();

}  // namespace tessaline
