// Whether a file is being written, asked of the kernel and of the file system's clock: a process
// that holds a file open for writing is seen by the read lease it refuses; a file no one has open
// is not; where leases cannot be had, the answer is unknown, never "no one". The file system's
// time is its own, whatever the program's clock says.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>

#include "files/file_system_clock.hpp"
#include "files/writers.hpp"
#include "later_clock.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace {

using testenv::SystemCall;

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        std::ofstream(dir / "card.vcf") << "BEGIN:VCARD\r\n";
    }
    void TearDown() override { ::close(dirFd); }
    files::FileStamp stamp() { return *files::FileStamp::of((dir / "card.vcf").string()); }
    files::Writers writers() { return files::writersOf(dirFd, "card.vcf", stamp()); }

    testenv::TempDir dir;
    int dirFd = -1;
};

TEST_F(Writers, TheKernelTellsWhetherAProcessHoldsTheFileOpenForWriting) {
    EXPECT_EQ(writers(), files::Writers::None);
    {
        const int held = ::open((dir / "card.vcf").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        EXPECT_EQ(writers(), files::Writers::Some) << "held by this process";
        ::close(held);
    }
    // Another process, stalled between truncating and writing.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open((dir / "card.vcf").c_str(), O_WRONLY | O_TRUNC);
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::close(fd);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(writers(), files::Writers::Some) << "held by another process";
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(writers(), files::Writers::None) << "its writer is gone";
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(Writers, WhereNoLeaseCanBeHadItIsUnknown) {
    for (const int error : {EINVAL, EACCES, ENOLCK}) {
        const testenv::ScopedSystemCallHook noLeases([&](const SystemCall& call) {
            return call.kind == SystemCall::Control && call.command == F_SETLEASE ? error : 0;
        });
        EXPECT_EQ(writers(), files::Writers::Unknown) << error;
    }
    files::FileStamp other = stamp();
    other.inode += 1;
    EXPECT_EQ(files::writersOf(dirFd, "card.vcf", other), files::Writers::Unknown) << "no longer the file read";
    EXPECT_EQ(files::writersOf(dirFd, "missing.vcf", stamp()), files::Writers::Unknown);
}

TEST_F(Writers, TheFileSystemsTimeIsItsOwnAndLeavesNothingBehind) {
    std::optional<std::int64_t> before;
    {
        // The program's clock a day on: the file system's time is not taken from it.
        const testenv::LaterClock aDayOn(86'400'000'000'000, [](const SystemCall&) { return 0; }, false, -86'400'000'000'000);
        before = files::fileSystemNow(dirFd);
    }
    ASSERT_TRUE(before);
    std::ofstream(dir / "later.vcf") << "x";
    const std::optional<std::int64_t> after = files::fileSystemNow(dirFd);
    ASSERT_TRUE(after);
    EXPECT_LE(*before, stamp().changed + files::kFineTick);
    EXPECT_GE(*after, files::FileStamp::of((dir / "later.vcf").string())->changed);
    EXPECT_LT(*after - *before, 60'000'000'000) << "not the file system's own time";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u) << "the file it was asked by is left behind";

    const testenv::ScopedSystemCallHook noUnnamedFiles(testenv::failingEvery(SystemCall::Open, EOPNOTSUPP));
    EXPECT_FALSE(files::fileSystemNow(dirFd)) << "a time made up where the file system cannot be asked";
}

}  // namespace
