// The program folder: TESSALINE_PROGRAM_DIR, else the build tree's own folder when the program
// runs from there and the user may write there, else the user's data folder, created private
// (0700) when missing. An installed program never writes beside itself, even where it may. And
// the home folder's "~" in a typed path.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "log/home_folder.hpp"
#include "log/program_folder.hpp"
#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

int modeOf(const fs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// This test runs from the build tree, as the program built beside it does: the program folder is
// that folder, or the user's data folder for a user who may not write there (another user's build).
TEST(ProgramFolder, IsTheBuildTreesFolderUnlessTheEnvironmentNamesOne) {
    const std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(globals::ExecutableFolder(), exeFolder);
    EXPECT_TRUE(fs::equivalent(globals::BuildFolder(), exeFolder)) << globals::BuildFolder();
    const std::string unnamed = ::access(exeFolder.c_str(), W_OK) == 0
                                    ? exeFolder
                                    : (fs::path(std::getenv("HOME")) / ".local/share/tessaline").string();
    {
        testenv::ScopedEnv unset("TESSALINE_PROGRAM_DIR", std::nullopt);
        EXPECT_FALSE(globals::ProgramFolderOverridden());
        EXPECT_EQ(globals::ProgramFolder(), unnamed);
    }
    {
        testenv::ScopedEnv empty("TESSALINE_PROGRAM_DIR", "");
        EXPECT_FALSE(globals::ProgramFolderOverridden());
        EXPECT_EQ(globals::ProgramFolder(), unnamed);
    }
    testenv::ScopedEnv set("TESSALINE_PROGRAM_DIR", "/opt/tessaline");
    EXPECT_TRUE(globals::ProgramFolderOverridden());
    EXPECT_EQ(globals::ProgramFolder(), "/opt/tessaline");
    EXPECT_EQ(globals::ProgramFolderFor("/usr/bin", "/usr/bin"), "/opt/tessaline") << "the environment overrides all";
}

struct PlaceCase {
    const char* name;
    // Folders below the test's folder; "build" is made (writable), "build-link" links to it.
    const char* executableFolder;
    const char* buildFolder;
    bool inTheBuildTree;  // else in the user's data folder
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ProgramFolderPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ProgramFolderPlace, BesideTheProgramOnlyInItsBuildTree) {
    const PlaceCase& c = GetParam();
    testenv::TempDir dir;
    fs::create_directories(dir / "build");
    fs::create_directories(dir / "prefix/bin");
    fs::create_directory_symlink(dir / "build", dir / "build-link");
    testenv::ScopedEnv noOverride("TESSALINE_PROGRAM_DIR", std::nullopt);
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").string());

    const std::string executable = (dir / c.executableFolder).string();
    const std::string folder = globals::ProgramFolderFor(executable, (dir / c.buildFolder).string());
    if (c.inTheBuildTree) {
        EXPECT_EQ(folder, executable);
        EXPECT_FALSE(fs::exists(dir / "data")) << "no data folder is made when it is not used";
    } else {
        EXPECT_EQ(folder, (dir / "data/tessaline").string());
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolder, ProgramFolderPlace,
    ::testing::Values(PlaceCase{"TheBuildTree", "build", "build", true},
                      PlaceCase{"TheBuildTreeNamedThroughALink", "build", "build-link", true},
                      // Installed where the user may write (--prefix ~/.local, or run as root).
                      PlaceCase{"InstalledInAWritableFolder", "prefix/bin", "build", false},
                      PlaceCase{"InstalledAfterTheBuildTreeWent", "prefix/bin", "gone/bin", false},
                      // Nobody can write a folder that is not there, whoever runs the test.
                      PlaceCase{"ABuildTreeNoLongerThere", "gone/bin", "gone/bin", false}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

struct DataFolderCase {
    const char* name;
    const char* xdgDataHome;  // "<tmp>" stands for the test's folder; nullptr: unset
    const char* expected;     // below the test's folder; the home folder is <tmp>/home
};
void PrintTo(const DataFolderCase& c, std::ostream* os) { *os << c.name; }

class UserDataFolder : public ::testing::TestWithParam<DataFolderCase> {};

// An installed program keeps the workspace and the log in the user's data folder, made private
// to the user.
TEST_P(UserDataFolder, IsWhereAnInstalledProgramWrites) {
    const DataFolderCase& c = GetParam();
    testenv::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::create_directories(dir / "prefix/bin");
    std::optional<std::string> xdg;
    if (c.xdgDataHome) {
        xdg = c.xdgDataHome;
        if (xdg->rfind("<tmp>", 0) == 0) xdg = dir.path().string() + xdg->substr(5);
    }
    testenv::ScopedEnv noOverride("TESSALINE_PROGRAM_DIR", std::nullopt);
    testenv::ScopedEnv homeEnv("HOME", home.string());
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", xdg);

    const std::string installed = (dir / "prefix/bin").string();
    const std::string build = globals::BuildFolder();
    const fs::path expected = dir / c.expected;
    EXPECT_EQ(globals::ProgramFolderFor(installed, build), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(modeOf(expected), 0700);
    EXPECT_EQ(modeOf(expected.parent_path()), 0700) << "a missing parent is made private too";
    // Asked again, the existing folder is used as it is.
    fs::permissions(expected, fs::perms(0750));
    EXPECT_EQ(globals::ProgramFolderFor(installed, build), expected.string());
    EXPECT_EQ(modeOf(expected), 0750);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolder, UserDataFolder,
    ::testing::Values(DataFolderCase{"XdgDataHome", "<tmp>/data", "data/tessaline"},
                      DataFolderCase{"XdgDataHomeUnset", nullptr, "home/.local/share/tessaline"},
                      DataFolderCase{"XdgDataHomeEmpty", "", "home/.local/share/tessaline"},
                      DataFolderCase{"XdgDataHomeRelative", "relative/data", "home/.local/share/tessaline"}),
    [](const ::testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.name); });

struct TildeCase {
    const char* name;
    const char* home;
    const char* typed;
    const char* expanded;
};
void PrintTo(const TildeCase& c, std::ostream* os) { *os << c.name; }

class HomeFolderTilde : public ::testing::TestWithParam<TildeCase> {};

TEST_P(HomeFolderTilde, ALeadingTildeIsTheHomeFolder) {
    const TildeCase& c = GetParam();
    testenv::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(globals::ExpandHomeFolder(c.typed), c.expanded);
}

INSTANTIATE_TEST_SUITE_P(
    HomeFolder, HomeFolderTilde,
    ::testing::Values(TildeCase{"AFileInTheHomeFolder", "/home/ann", "~/Harbour.dat", "/home/ann/Harbour.dat"},
                      TildeCase{"TheHomeFolderItself", "/home/ann", "~", "/home/ann"},
                      TildeCase{"TheHomeFolderWithASlash", "/home/ann", "~/", "/home/ann/"},
                      TildeCase{"AHomeEndingInASlash", "/home/ann/", "~/a.dat", "/home/ann/a.dat"},
                      TildeCase{"TheRootAsHome", "/", "~/a.dat", "/a.dat"},
                      TildeCase{"AnotherUsersTildeStays", "/home/ann", "~bob/a.dat", "~bob/a.dat"},
                      TildeCase{"ATildeFurtherOnStays", "/home/ann", "/data/~/a.dat", "/data/~/a.dat"},
                      TildeCase{"ANameEndingInATildeStays", "/home/ann", "a.dat~", "a.dat~"},
                      TildeCase{"AnAbsolutePathStays", "/home/ann", "/srv/a.dat", "/srv/a.dat"},
                      TildeCase{"EmptyStaysEmpty", "/home/ann", "", ""}),
    [](const ::testing::TestParamInfo<TildeCase>& info) { return std::string(info.param.name); });

}  // namespace
