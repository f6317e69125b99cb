// The single-instance check: a lock file in the program folder, held for the life of the
// process.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "seam/single_instance.hpp"
#include "test_env.hpp"

namespace {

// True when another open of the file can take its lock (no one holds it).
bool freeToLock(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(SingleInstanceTest, TheFirstCopyTakesTheLockAndKeepsIt) {
    testenv::TempDir dir;
    const std::string lock = (dir / "Tessaline.lock").string();
    EXPECT_FALSE(seam::lockHeldElsewhere(lock));
    EXPECT_FALSE(freeToLock(lock)) << "the lock stays held";
    EXPECT_FALSE(seam::lockHeldElsewhere(lock)) << "asking again in the same process";
}

TEST(SingleInstanceTest, ALockHeldByAnotherOpenMeansAnotherCopyRuns) {
    testenv::TempDir dir;
    const std::filesystem::path lock = dir / "Tessaline.lock";
    const int other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(seam::lockHeldElsewhere(lock.string()));
    ::close(other);
}

TEST(SingleInstanceTest, AnUndecidableCheckDoesNotRefuseTheStart) {
    testenv::TempDir dir;
    EXPECT_FALSE(seam::lockHeldElsewhere((dir / "no-such-folder" / "Tessaline.lock").string()));
}

TEST(SingleInstanceTest, TheLockLivesInTheProgramFolder) {
    EXPECT_EQ(seam::instanceLockPath("/opt/tessaline"), "/opt/tessaline/Tessaline.lock");
}

// One user's sessions differ in their environment (a desktop login, a terminal over ssh, a
// sudo shell) and may name the program folder differently; a copy started in any of them must
// find the lock of a copy running on the same program folder in any other.
TEST(SingleInstanceTest, EverySessionOnOneProgramFolderFindsTheSameLock) {
    testenv::TempDir dir;
    const std::filesystem::path folder = dir / "program";
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(dir / "runtime-1");
    std::filesystem::create_directory(dir / "runtime-2");
    std::filesystem::create_directory_symlink(folder, dir / "alias");

    struct Session {
        const char* name;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> stateHome;
        std::string programFolder;
    };
    const Session sessions[] = {
        {"desktop", (dir / "runtime-1").string(), std::nullopt, folder.string()},
        {"second login", (dir / "runtime-2").string(), (dir / "state").string(), folder.string()},
        {"no runtime folder", std::nullopt, std::nullopt, folder.string() + "/"},
        {"through a link", (dir / "runtime-1").string(), std::nullopt, (dir / "alias").string()},
    };
    for (const Session& running : sessions) {
        for (const Session& starting : sessions) {
            SCOPED_TRACE(std::string(running.name) + " runs, " + starting.name + " starts");
            std::string held;
            {
                testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", running.runtimeDir);
                testenv::ScopedEnv state("XDG_STATE_HOME", running.stateHome);
                held = seam::instanceLockPath(running.programFolder);
            }
            const int other = ::open(held.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(other, 0) << held;
            ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
            {
                testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", starting.runtimeDir);
                testenv::ScopedEnv state("XDG_STATE_HOME", starting.stateHome);
                EXPECT_TRUE(seam::lockHeldElsewhere(seam::instanceLockPath(starting.programFolder)));
            }
            ::close(other);
        }
    }
}

// Two program folders are two workspaces: a copy on each runs.
TEST(SingleInstanceTest, CopiesOnDifferentProgramFoldersBothRun) {
    testenv::TempDir dir;
    std::filesystem::create_directory(dir / "a");
    std::filesystem::create_directory(dir / "b");
    const std::string lockA = seam::instanceLockPath((dir / "a").string());
    const int other = ::open(lockA.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(seam::lockHeldElsewhere(seam::instanceLockPath((dir / "b").string())));
    ::close(other);
}

TEST(SingleInstanceTest, TheCheckGoesThroughTheSeam) {
    EXPECT_FALSE(seam::AnotherInstanceRunning());
    auto previous = seam::setInstanceCheckHandler([] { return true; });
    EXPECT_TRUE(seam::AnotherInstanceRunning());
    seam::setInstanceCheckHandler(std::move(previous));
    EXPECT_FALSE(seam::AnotherInstanceRunning());
}

}  // namespace
