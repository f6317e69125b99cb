// The single-instance check: a lock file held for the life of the process.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

TEST(SingleInstanceTest, TheLockLivesInTheRuntimeFolderElseTheProgramFolder) {
    testenv::TempDir dir;
    {
        testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
        EXPECT_EQ(seam::instanceLockPath("/opt/tessaline"), dir.path().string() + "/tessaline.lock");
    }
    {
        testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "gone").string());
        EXPECT_EQ(seam::instanceLockPath("/opt/tessaline"), "/opt/tessaline/Tessaline.lock");
    }
    testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(seam::instanceLockPath("/opt/tessaline"), "/opt/tessaline/Tessaline.lock");
}

TEST(SingleInstanceTest, TheCheckGoesThroughTheSeam) {
    EXPECT_FALSE(seam::AnotherInstanceRunning());
    auto previous = seam::setInstanceCheckHandler([] { return true; });
    EXPECT_TRUE(seam::AnotherInstanceRunning());
    seam::setInstanceCheckHandler(std::move(previous));
    EXPECT_FALSE(seam::AnotherInstanceRunning());
}

}  // namespace
