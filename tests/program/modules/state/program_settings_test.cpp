// The program's own settings: defaults, stored values, and the default manager's password
// drawn once and stored instead of being built in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "registry/registry.hpp"
#include "state/program_settings.hpp"
#include "test_env.hpp"

namespace {

// The key under HKEY_LOCAL_MACHINE in which the settings are stored.
constexpr const char* kKey = "Software\\Varnholt Systems\\Tessaline";

// Each test gets its own registry file in a temporary folder, so stored values and the drawn
// password never carry across tests.
class ProgramSettings : public ::testing::Test {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};

    void store(const char* name, const std::string& value) {
        registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE, kKey, name, value);
    }
    std::optional<std::string> stored(const char* name) {
        return registry::Registry().readValue(registry::HKEY_LOCAL_MACHINE, kKey, name);
    }
};

// Pairs each text setting's value name with its reader and the value the reader gives when nothing
// usable is stored.
struct TextSetting {
    const char* valueName;
    std::string (*read)();
    const char* defaultValue;
};
const TextSetting kTextSettings[] = {
    {"ManagerUserName", settings::DefaultManagerUserName, "admin"},
    {"ManagerAccessLevel", settings::FullRightsAccessLevel, "Full Access"},
    {"DownloadAddress", settings::DownloadAddress, "https://www.varnholt.example/tessaline/download"},
};

// A missing or all-space value gives the default, and the blank value stays stored as written.
TEST_F(ProgramSettings, TextSettingsFallBackToTheirDefaultsWhenMissingOrBlank) {
    for (const auto& s : kTextSettings) {
        EXPECT_EQ(s.read(), s.defaultValue) << s.valueName << " missing";
        store(s.valueName, "   ");
        EXPECT_EQ(s.read(), s.defaultValue) << s.valueName << " blank";
        EXPECT_EQ(stored(s.valueName), "   ") << "reading never writes a text setting";
    }
}

// Spaces at both ends are trimmed, and the space inside the value is kept.
TEST_F(ProgramSettings, TextSettingsUseTheStoredValueTrimmed) {
    for (const auto& s : kTextSettings) {
        store(s.valueName, "  Stored Value ");
        EXPECT_EQ(s.read(), "Stored Value") << s.valueName;
    }
}

// A file the registry cannot parse reads like an empty one, so the text settings fall back to
// their defaults and a password is still drawn.
TEST_F(ProgramSettings, ADamagedRegistryGivesTheDefaults) {
    std::ofstream(dir / "registry.reg") << "this is not a registry file\n";
    for (const auto& s : kTextSettings) EXPECT_EQ(s.read(), s.defaultValue) << s.valueName;
    EXPECT_FALSE(settings::DefaultManagerPassword().empty()) << "a fresh password, not stored and not built in";
}

// The password is 13 letters or digits and is written under ManagerPassword, so a second call
// returns the same value.
TEST_F(ProgramSettings, TheManagerPasswordIsDrawnOnceAndStored) {
    const std::string first = settings::DefaultManagerPassword();
    ASSERT_EQ(first.size(), 13u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isalnum(c); }));
    EXPECT_EQ(stored("ManagerPassword"), first);
    EXPECT_EQ(settings::DefaultManagerPassword(), first);
}

// A stored password is returned untrimmed, inner spaces included.
TEST_F(ProgramSettings, AStoredManagerPasswordIsUsedAsItIs) {
    store("ManagerPassword", "Chosen By Admin");
    EXPECT_EQ(settings::DefaultManagerPassword(), "Chosen By Admin");
}

// Each loop pass has its own empty registry, so each call draws a new password.
TEST(ProgramSettingsFreshRegistries, DrawDifferentManagerPasswords) {
    std::string passwords[2];
    for (auto& p : passwords) {
        testenv::TempDir dir;
        testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
        p = settings::DefaultManagerPassword();
    }
    EXPECT_NE(passwords[0], passwords[1]);
}

}  // namespace
