// The registry helper as the program's callers use it: created by class id from a private
// registry, values under HKEY_LOCAL_MACHINE read and written through it.

#include <gtest/gtest.h>

#include "registry/registry.hpp"
#include "state/registry_helper_client.hpp"
#include "server_registration.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

// Registers the helper library in the private registry before each test; the helper can only be
// created once it is registered.
class RegistryHelperClientTest : public ::testing::Test {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};

    void SetUp() override {
        auto r = testenv::registerServers({"libtlregistryhelper.so"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
};

// The value written through the helper is read back both through the helper and directly from the
// registry under the literal key.
TEST_F(RegistryHelperClientTest, WritesAndReadsBackUnderTheLocalMachine) {
    settings::RegistryHelperClient helper;
    helper.WriteValue(settings::kSettingsKey, "Filters", "3");
    EXPECT_EQ(helper.ReadValue(settings::kSettingsKey, "Filters"), "3");
    EXPECT_EQ(registry::Registry().readValue(registry::HKEY_LOCAL_MACHINE, "Software\\Varnholt Systems\\Tessaline",
                                             "Filters"),
              "3");
}

// A missing value reads as "" rather than raising an error; an empty value name asks for the key's
// default value.
TEST_F(RegistryHelperClientTest, AMissingKeyOrValueReadsAsEmpty) {
    settings::RegistryHelperClient helper;
    EXPECT_EQ(helper.ReadValue(settings::kSettingsKey, "LastName"), "");
    EXPECT_EQ(helper.ReadValue(settings::appPathsKey("MYOBP.exe"), ""), "");
}

// The key's default value is written directly under the App Paths key that appPathsKey builds.
TEST_F(RegistryHelperClientTest, ReadsAKeysDefaultValue) {
    registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MYOB.exe", "",
                                    "/opt/myob/MYOB.exe");
    EXPECT_EQ(settings::RegistryHelperClient().ReadValue(settings::appPathsKey("MYOB.exe"), ""), "/opt/myob/MYOB.exe");
}

// Without registration, constructing the helper already raises error 429.
TEST(RegistryHelperClientUnregistered, Raises429) {
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    testenv::expectVbError(429, [] { settings::RegistryHelperClient helper; });
}

// Checks the literal text of the settings, ODBC-driver and App Paths keys.
TEST(RegistryHelperClientKeys, AreTheSystemsOwn) {
    EXPECT_STREQ(settings::kSettingsKey, "Software\\Varnholt Systems\\Tessaline");
    EXPECT_STREQ(settings::kOdbcDriversKey, "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers");
    EXPECT_EQ(settings::appPathsKey("MYOBP.exe"), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MYOBP.exe");
}

}  // namespace
