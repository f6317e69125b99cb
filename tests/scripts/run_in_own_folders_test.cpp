// run-in-own-folders (tests/support/own_folders), which every test process and fuzzer starts
// through: each run gets fresh folders of its own when it starts; a run still going keeps its
// folders whatever other runs, listings or registrations of tests happen meanwhile; the last
// finished run's stay.

#include "peer_process.hpp"
#include "test_env.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int mode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The "run.*" folders in PARENT.
std::vector<fs::path> runFolders(const fs::path& parent) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(parent))
        if (entry.path().filename().string().rfind("run.", 0) == 0) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class RunInOwnFolders : public ::testing::Test {
protected:
    // The wrapper's argv for a shell command in its own folders under parent.
    std::vector<std::string> wrapped(const std::string& command) const {
        return {testenv::binary("run-in-own-folders").string(), parent.string(), "/bin/sh", "-c",
                command};
    }

    testenv::TempDir dir;
    fs::path parent = dir / "a-test";
};

TEST_F(RunInOwnFolders, EachRunStartsInFreshFoldersOfItsOwnWithoutTheDevelopersSettings) {
    testenv::ScopedEnv config("XDG_CONFIG_HOME", (dir / "developers-config").string());
    const std::string show =
        "echo \"$HOME|$TMPDIR|$XDG_RUNTIME_DIR|$ODBCINI|${XDG_CONFIG_HOME-unset}\"; ls -A \"$HOME\" \"$TMPDIR\"; "
        "touch \"$HOME/.written\"";
    const testenv::CommandResult first = testenv::run(wrapped(show));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const testenv::CommandResult second = testenv::run(wrapped(show));
    ASSERT_EQ(second.exitCode, 0) << second.output;

    const std::vector<fs::path> runs = runFolders(parent);
    ASSERT_EQ(runs.size(), 1u) << "the first run's folder, no longer used, is removed when the second starts";
    const fs::path world = runs.front();
    // The second run's folders, empty when it started (ls printed no entry of the first's).
    const std::string expected = (world / "home").string() + "|" + (world / "tmp").string() + "|" +
                                 (world / "runtime").string() + "|" + (world / "home/.odbc.ini").string() + "|unset\n" +
                                 (world / "home").string() + ":\n\n" + (world / "tmp").string() + ":\n";
    EXPECT_EQ(second.output, expected);
    EXPECT_TRUE(fs::exists(world / "home/.written")) << "the last run's folders stay to be looked at";
    EXPECT_EQ(mode(world / "tmp"), 01777);
    EXPECT_EQ(mode(world / "runtime"), 0700);
}

// A run going on keeps its folders through other runs of the same test: they remove only the
// folders no process uses any more.
TEST_F(RunInOwnFolders, ARunGoingOnKeepsItsFoldersThroughOtherRunsOfTheSameTest) {
    auto going = std::make_unique<testenv::PeerProcess>(
        wrapped("read start; touch \"$HOME/.mine\"; echo \"$HOME\"; read end"));
    const fs::path goingHome = going->ask("start");
    ASSERT_TRUE(fs::exists(goingHome / ".mine")) << goingHome;

    for (int i = 0; i < 2; ++i) {
        const testenv::CommandResult other = testenv::run(wrapped("touch \"$HOME/.other\""));
        ASSERT_EQ(other.exitCode, 0) << other.output;
    }
    EXPECT_TRUE(fs::exists(goingHome / ".mine")) << "a run going on lost its folders to another run";
    std::vector<fs::path> runs = runFolders(parent);
    EXPECT_EQ(runs.size(), 2u) << "the one going on and the last finished";

    going.reset();  // it ends
    const testenv::CommandResult last = testenv::run(wrapped("true"));
    ASSERT_EQ(last.exitCode, 0) << last.output;
    EXPECT_FALSE(fs::exists(goingHome)) << "a finished run's folders are removed by the next";
    EXPECT_EQ(runFolders(parent).size(), 1u);
}

// Listing the tests of the build this test runs in (which registers them all) leaves the folders
// of this test, running meanwhile, as they are.
TEST(RunInOwnFoldersInTheBuild, ListingTheTestsLeavesTheFoldersOfARunningTestAlone) {
    const fs::path build = testenv::binary("").parent_path().parent_path();  // binary("") is <build>/bin/
    ASSERT_TRUE(fs::exists(build / "CTestTestfile.cmake")) << build;
    const char* home = std::getenv("HOME");
    if (!home || std::string(home).rfind((build / "test-scratch").string() + "/", 0) != 0)
        GTEST_SKIP() << "run through ctest, which gives this test a home of its own to plant a file in";
    const fs::path mine = fs::path(home) / "planted";
    std::ofstream(mine) << "kept";

    const testenv::CommandResult listing = testenv::run({"ctest", "--test-dir", build.string(), "-N"});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    ASSERT_NE(listing.output.find("RunInOwnFoldersInTheBuild"), std::string::npos) << "this test was listed";
    EXPECT_EQ(testenv::fileText(mine), "kept");
}

}  // namespace
