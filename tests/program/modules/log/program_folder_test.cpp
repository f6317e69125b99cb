// The program folder: TESSALINE_PROGRAM_DIR, else the executable's folder when the user may
// write there, else the user's data folder, created private (0700) when missing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "log/program_folder.hpp"
#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

int modeOf(const fs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessTheEnvironmentNamesOne) {
    const std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(globals::ExecutableFolder(), exeFolder);
    {
        testenv::ScopedEnv unset("TESSALINE_PROGRAM_DIR", std::nullopt);
        EXPECT_FALSE(globals::ProgramFolderOverridden());
        EXPECT_EQ(globals::ProgramFolder(), exeFolder) << "a build's folder is writable";
    }
    {
        testenv::ScopedEnv empty("TESSALINE_PROGRAM_DIR", "");
        EXPECT_FALSE(globals::ProgramFolderOverridden());
        EXPECT_EQ(globals::ProgramFolder(), exeFolder);
    }
    testenv::ScopedEnv set("TESSALINE_PROGRAM_DIR", "/opt/tessaline");
    EXPECT_TRUE(globals::ProgramFolderOverridden());
    EXPECT_EQ(globals::ProgramFolder(), "/opt/tessaline");
    EXPECT_EQ(globals::ProgramFolderFor("/usr/bin"), "/opt/tessaline") << "the environment overrides both";
}

struct DataFolderCase {
    const char* name;
    const char* xdgDataHome;  // "<tmp>" stands for the test's folder; nullptr: unset
    const char* expected;     // below the test's folder; the home folder is <tmp>/home
};
void PrintTo(const DataFolderCase& c, std::ostream* os) { *os << c.name; }

class UserDataFolder : public ::testing::TestWithParam<DataFolderCase> {};

// An installed program's folder belongs to the system: the workspace and the log go into the
// user's data folder instead, made private to the user.
TEST_P(UserDataFolder, TakesOverWhenTheExecutablesFolderIsNotWritable) {
    const DataFolderCase& c = GetParam();
    testenv::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    std::optional<std::string> xdg;
    if (c.xdgDataHome) {
        xdg = c.xdgDataHome;
        if (xdg->rfind("<tmp>", 0) == 0) xdg = dir.path().string() + xdg->substr(5);
    }
    testenv::ScopedEnv noOverride("TESSALINE_PROGRAM_DIR", std::nullopt);
    testenv::ScopedEnv homeEnv("HOME", home.string());
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", xdg);

    // A folder nobody can write to, whoever runs the test: one that is not there.
    const std::string unwritable = (dir / "no-such-folder" / "bin").string();
    const fs::path expected = dir / c.expected;
    EXPECT_EQ(globals::ProgramFolderFor(unwritable), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(modeOf(expected), 0700);
    EXPECT_EQ(modeOf(expected.parent_path()), 0700) << "a missing parent is made private too";
    // Asked again, the existing folder is used as it is.
    fs::permissions(expected, fs::perms(0750));
    EXPECT_EQ(globals::ProgramFolderFor(unwritable), expected.string());
    EXPECT_EQ(modeOf(expected), 0750);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolder, UserDataFolder,
    ::testing::Values(DataFolderCase{"XdgDataHome", "<tmp>/data", "data/tessaline"},
                      DataFolderCase{"XdgDataHomeUnset", nullptr, "home/.local/share/tessaline"},
                      DataFolderCase{"XdgDataHomeEmpty", "", "home/.local/share/tessaline"},
                      DataFolderCase{"XdgDataHomeRelative", "relative/data", "home/.local/share/tessaline"}),
    [](const ::testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.name); });

TEST(ProgramFolder, AWritableExecutableFolderIsKept) {
    testenv::TempDir dir;
    testenv::ScopedEnv noOverride("TESSALINE_PROGRAM_DIR", std::nullopt);
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").string());
    EXPECT_EQ(globals::ProgramFolderFor(dir.path().string()), dir.path().string());
    EXPECT_FALSE(fs::exists(dir / "data")) << "no data folder is made when it is not used";
}

}  // namespace
