#pragma once
// The workspace database password: one setting that the program (which creates the
// workspace) and the record library (which opens it) share: the registry value
// "WorkspacePassword", 13 letters and digits generated once when missing or empty, never built
// into a binary (generated_setting.hpp). A secret: callers never log, show or put it in an
// error text.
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
