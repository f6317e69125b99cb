/*
 * Tests how the workspace password is obtained through a registry file kept in a private temporary
 * folder. When no value is stored, a password is generated and stored; when one is stored, it is
 * returned unchanged. A last test checks the standalone generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "registry/registry.hpp"
#include "tessaline/workspace_password.hpp"
#include "test_env.hpp"

namespace {

class WorkspacePassword : public ::testing::Test {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    // reg is declared after registryFile, so it is constructed once the environment variable
    // already points at the temporary file.
    registry::Registry reg;
};

TEST_F(WorkspacePassword, IsCreatedOnceAndStoredWhenUnset) {
    const std::string first = tessaline::workspacePassword();
    // The default generated password is 13 characters, each of them a letter or a digit.
    ASSERT_EQ(first.size(), 13u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isalnum(c); }));
    EXPECT_EQ(reg.readValue(registry::HKEY_LOCAL_MACHINE, "Software\\Varnholt Systems\\Tessaline", "WorkspacePassword"),
              first);
    // A second call returns the stored value instead of generating a new one.
    EXPECT_EQ(tessaline::workspacePassword(), first);
}

TEST_F(WorkspacePassword, UsesTheStoredSetting) {
    reg.writeValue(registry::HKEY_LOCAL_MACHINE, "Software\\Varnholt Systems\\Tessaline", "WorkspacePassword",
                   "Kept4Ever0001");
    EXPECT_EQ(tessaline::workspacePassword(), "Kept4Ever0001");
}

TEST(WorkspacePasswordGenerator, DrawsDifferentPasswords) {
    EXPECT_NE(tessaline::generatePassword(), tessaline::generatePassword());
    // The argument sets the length: a call with 40 gives 40 characters.
    EXPECT_EQ(tessaline::generatePassword(40).size(), 40u);
}

}  // namespace
