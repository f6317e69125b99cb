// Replacing a file: durable and whole when the call returns, the old file untouched and no
// temporary left when it fails, never written through a link; and temporaries placed in
// batches.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/replace.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

using filestest::entriesOf;

files::SyncCounts syncsSince(const files::SyncCounts& before) {
    const files::SyncCounts now = files::syncCounts();
    return {now.files - before.files, now.directories - before.directories, now.fileSystems - before.fileSystems};
}

class Replace : public ::testing::Test {
protected:
    testenv::TempDir dir;
    fs::path file = dir / "settings.ini";
};

TEST_F(Replace, WritesANewFilePrivateOrKeepsTheModeOfTheOneItReplacesAndSyncsBoth) {
    const files::SyncCounts before = files::syncCounts();
    files::replaceFile(file, "first\n");
    EXPECT_EQ(testenv::fileText(file), "first\n");
    EXPECT_EQ(modeOf(file), 0600u);
    fs::permissions(file, fs::perms(0640));
    files::replaceFile(file, "second\n");
    EXPECT_EQ(testenv::fileText(file), "second\n");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.ini"});
    const files::SyncCounts syncs = syncsSince(before);
    EXPECT_EQ(syncs.files, 2u);
    EXPECT_EQ(syncs.directories, 2u);
}

TEST_F(Replace, ALinkInPlaceIsReplacedAndItsTargetLeftAlone) {
    const fs::path elsewhere = dir / "elsewhere.txt";
    std::ofstream(elsewhere) << "not yours";
    fs::create_symlink(elsewhere, file);
    fs::permissions(elsewhere, fs::perms(0644));
    files::replaceFile(file, "own\n");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(modeOf(file), 0600u) << "a link lends its target's mode to nothing";
    EXPECT_EQ(testenv::fileText(file), "own\n");
    EXPECT_EQ(testenv::fileText(elsewhere), "not yours");
}

TEST_F(Replace, AFailureNamesThePathAndTheCauseAndLeavesNothingBehind) {
    // A directory under the file's name cannot be replaced by a file.
    fs::create_directory(file);
    try {
        files::replaceFile(file, "lost\n");
        FAIL() << "no error";
    } catch (const files::IoError& e) {
        EXPECT_EQ(e.error(), EISDIR);
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.ini"});

    EXPECT_THROW(files::replaceFile(dir / "missing" / "x.ini", "x"), files::IoError);
}

// Many temporaries, synced together, then placed: what is not yet placed is not yet there.
TEST_F(Replace, ABatchIsSyncedOnceAndPlacedAfterwards) {
    for (const std::size_t count : {std::size_t{3}, files::kSyncFileSystemFrom + 1}) {
        const testenv::TempDir batch;
        const int dirFd = ::open(batch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        std::vector<files::Temporary> written;
        for (std::size_t i = 0; i < count; ++i) {
            written.push_back(files::writeTemporary(dirFd, batch.path(), "n" + std::to_string(i), "v", 0600));
        }
        EXPECT_FALSE(fs::exists(batch.path() / "n0"));
        std::vector<const files::Temporary*> pointers;
        for (const files::Temporary& t : written) pointers.push_back(&t);
        const files::SyncCounts before = files::syncCounts();
        files::syncContents(pointers);
        const files::SyncCounts syncs = syncsSince(before);
        if (count > files::kSyncFileSystemFrom) {
            EXPECT_EQ(syncs.fileSystems, 1u);
            EXPECT_EQ(syncs.files, 0u);
        } else {
            EXPECT_EQ(syncs.fileSystems, 0u);
            EXPECT_EQ(syncs.files, count);
        }
        for (files::Temporary& t : written) EXPECT_TRUE(files::place(t, files::Placement::Replace));
        files::syncDirectory(dirFd, batch.path());
        EXPECT_EQ(entriesOf(batch.path()).size(), count);
        EXPECT_EQ(testenv::fileText(batch.path() / "n0"), "v");
        ::close(dirFd);
    }
}

TEST_F(Replace, CreateNewNeverTakesAName) {
    const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    std::ofstream(dir / "taken") << "old";
    fs::create_symlink(dir / "nowhere", dir / "link");
    for (const char* name : {"taken", "link"}) {
        files::Temporary t = files::writeTemporary(dirFd, dir.path(), name, "new", 0600);
        EXPECT_FALSE(files::place(t, files::Placement::CreateNew)) << name;
        EXPECT_TRUE(t) << "still held after a refused placement";
    }
    EXPECT_EQ(testenv::fileText(dir / "taken"), "old");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    files::Temporary fresh = files::writeTemporary(dirFd, dir.path(), "fresh", "new", 0600);
    EXPECT_TRUE(files::place(fresh, files::Placement::CreateNew));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(testenv::fileText(dir / "fresh"), "new");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"fresh", "link", "taken"}));
    ::close(dirFd);
}

}  // namespace
