/*
 * Binds the shared workspace password to its registry value name and length. Both overloads end in
 * generatedSetting.
 */
#include "tessaline/workspace_password.hpp"

#include "registry/registry.hpp"

namespace tessaline {

std::string workspacePassword(registry::Registry& reg) {
    return generatedSetting(reg, kWorkspacePasswordValue, kWorkspacePasswordLength);
}

std::string workspacePassword() {
    registry::Registry reg;
    return workspacePassword(reg);
}

}  // namespace tessaline
