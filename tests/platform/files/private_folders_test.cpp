// The folders made for the user's private data: every one made is 0700 whatever the umask; those
// that exist stay as they are; a failure names the folder and the cause.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/private_folders.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::modeOf;

TEST(PrivateFolders, AreMade0700WithTheParentsTheyLackAndLeaveWhatIsThere) {
    testenv::TempDir dir;
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms(0755));
    const mode_t old = ::umask(022);
    files::makePrivateFolders(dir / "shared" / "a" / "b", "Could not create the test's folder");
    ::umask(old);
    EXPECT_EQ(modeOf(dir / "shared"), 0755u) << "a folder that exists stays as it is";
    EXPECT_EQ(modeOf(dir / "shared" / "a"), 0700u);
    EXPECT_EQ(modeOf(dir / "shared" / "a" / "b"), 0700u);

    std::ofstream(dir / "a file") << "in the way";
    try {
        files::makePrivateFolders(dir / "a file" / "c", "Could not create the test's folder");
        ADD_FAILURE() << "no error";
    } catch (const files::IoError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Could not create the test's folder"), std::string::npos) << what;
        EXPECT_NE(what.find((dir / "a file" / "c").string()), std::string::npos) << what;
        EXPECT_EQ(e.error(), ENOTDIR);
    }
}

}  // namespace
