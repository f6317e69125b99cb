// The one judge of "may another program still be writing this file", asked as the file systems a
// home folder lives on answer: a local disk's leases see every writer; a network file system's
// client refuses a lease wherever it holds no delegation, so a refusal there is no writer; FUSE's
// leases see this machine's processes only. Where the kernel does not settle it, time does: a
// write (the modification time, not a change of permissions) by the file system's own clock, taken
// from a file the process holds, without O_TMPFILE too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>

#include "files/file_system_clock.hpp"
#include "files/open.hpp"
#include "files/writers.hpp"
#include "later_clock.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace {

using testenv::SystemCall;

constexpr long long kMinute = 60'000'000'000;
constexpr unsigned long kNfs = 0x6969, kFuse = 0x65735546, kLocal = 0xEF53;

// The clocks a minute on (so that whatever was written before looks a minute old), a file system of
// kind `kind` whose leases are refused with `leaseError` (0: granted as the kernel grants them) and
// which makes no unnamed files where `noUnnamedFiles`.
class AsFileSystem : public testenv::LaterClock {
public:
    AsFileSystem(unsigned long kind, int leaseError, bool noUnnamedFiles = false, long long ahead = kMinute)
        : LaterClock(ahead, [=](const SystemCall& call) {
              if (call.kind == SystemCall::Control && call.command == F_SETLEASE && leaseError != 0) return leaseError;
              return 0;
          }),
          kind_(kind), noUnnamedFiles_(noUnnamedFiles) {}
    int fstatfs(int fd, struct statfs* st) override {
        const int rc = LaterClock::fstatfs(fd, st);
        if (rc == 0) st->f_type = static_cast<decltype(st->f_type)>(kind_);
        return rc;
    }
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        if (noUnnamedFiles_ && (flags & O_TMPFILE) == O_TMPFILE) return errno = EOPNOTSUPP, -1;
        return LaterClock::openat(dirFd, name, flags, mode);
    }

private:
    unsigned long kind_;
    bool noUnnamedFiles_;
};

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        std::ofstream(dir / "card.vcf") << "BEGIN:VCARD\r\n";
        std::ofstream(dir / ".lock") << "";
        lock = ::open((dir / ".lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
    }
    void TearDown() override {
        ::close(lock);
        ::close(dirFd);
    }
    files::FileStamp stamp() {
        struct stat st {};
        EXPECT_EQ(files::sys().fstatat(dirFd, "card.vcf", &st, AT_SYMLINK_NOFOLLOW), 0);
        return files::FileStamp::of(st);
    }
    // What the judge says of the file now, before a removal.
    files::WriterVerdict writingNow() {
        const files::UniqueFd fd = files::openRegular(dirFd, "card.vcf", O_RDONLY | O_NONBLOCK);
        const files::ReadLease lease(fd.get());
        return files::writingNow(dirFd, fd.get(), stamp().device, lease);
    }
    files::WriterVerdict mayComeBack() {
        const std::optional<std::int64_t> now = files::fileSystemNow(dirFd);
        return files::mayComeBack(dirFd, "card.vcf", stamp(), now, now.value_or(0));
    }

    testenv::TempDir dir;
    int dirFd = -1;
    int lock = -1;
};

TEST_F(Writers, OnALocalDiskTheKernelTellsWhetherAProcessHoldsTheFileOpenForWriting) {
    const testenv::LaterClock aMinuteOn(kMinute);
    EXPECT_FALSE(writingNow().mayBeWritten);
    {
        const int held = ::open((dir / "card.vcf").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        EXPECT_EQ(writingNow().why, "another program holds it open for writing") << "held by this process";
        EXPECT_NE(mayComeBack().why.find(", and another program holds it open for writing"), std::string::npos);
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
    EXPECT_TRUE(writingNow().mayBeWritten) << "held by another process";
    EXPECT_TRUE(mayComeBack().mayBeWritten) << "held by another process, though emptied a minute ago";
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(writingNow().mayBeWritten) << "its writer is gone";
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Each file system as the Linux client presents it; the file was written a minute ago, or just now.
TEST_F(Writers, EachFileSystemsLeasesAreTakenForWhatTheyCanSee) {
    struct Case {
        const char* fileSystem;
        unsigned long kind;
        int leaseError;
        bool justWritten;
        bool mayBeWritten;
        unsigned cannotTell;
    } cases[] = {
        {"a local disk, lease refused", kLocal, EAGAIN, false, true, 0},
        {"a local disk, no leases there", kLocal, EINVAL, false, false, files::kNoLeases},
        {"a local disk, another user's file", kLocal, EACCES, true, true, files::kNoLeases},
        {"NFSv4 without a delegation", kNfs, EAGAIN, false, false, files::kLeasesSeeThisMachine},
        {"NFSv4 without a delegation, just written", kNfs, EAGAIN, true, true, files::kLeasesSeeThisMachine},
        {"NFSv3", kNfs, EINVAL, false, false, files::kNoLeases},
        {"NFS with a delegation", kNfs, 0, true, false, 0},
        {"FUSE, lease refused", kFuse, EAGAIN, false, true, 0},
        {"FUSE, lease granted", kFuse, 0, false, false, files::kLeasesSeeThisMachine},
        {"FUSE, lease granted, just written", kFuse, 0, true, true, files::kLeasesSeeThisMachine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSystem);
        // Every one of them without unnamed files: its time comes from the file held.
        const AsFileSystem fileSystem(c.kind, c.leaseError, true);
        files::HeldFileSystem held(lock);
        held.takeCannotTell();  // what its kind tells from the start (cannotTellOfKind), not what the judge met
        if (c.justWritten) std::ofstream(dir / "card.vcf", std::ios::app) << "N:x\r\n";
        const files::WriterVerdict verdict = writingNow();
        EXPECT_EQ(verdict.mayBeWritten, c.mayBeWritten) << verdict.why;
        EXPECT_EQ(held.takeCannotTell(), c.cannotTell);
    }
}

TEST_F(Writers, AnEmptiedFileIsJudgedByWhenItWasWrittenNotByAChangeOfItsPermissions) {
    std::ofstream(dir / "card.vcf", std::ios::trunc).flush();
    {
        const AsFileSystem nfs(kNfs, EAGAIN, true);
        files::HeldFileSystem held(lock);
        ASSERT_EQ(::chmod((dir / "card.vcf").c_str(), 0640), 0);
        const files::WriterVerdict verdict = mayComeBack();
        EXPECT_FALSE(verdict.mayBeWritten) << "only its permissions changed, just now; " << verdict.why;
        EXPECT_TRUE(verdict.why == "it changed 60 seconds ago" || verdict.why == "it changed 61 seconds ago")
            << verdict.why;
    }
    {
        const AsFileSystem nfs(kNfs, 0, true, 10'000'000'000);
        files::HeldFileSystem held(lock);
        EXPECT_TRUE(mayComeBack().mayBeWritten) << "emptied ten seconds ago: a lease granted does not settle it";
        const std::optional<std::int64_t> now = files::fileSystemNow(dirFd);
        ASSERT_TRUE(now);
        EXPECT_FALSE(files::mayComeBack(dirFd, "card.vcf", stamp(), now, *now + files::kComeBackWindow).mayBeWritten)
            << "first met more than thirty seconds after it was emptied";
        EXPECT_TRUE(files::mayComeBack(dirFd, "card.vcf", stamp(), std::nullopt, 0).mayBeWritten) << "no time to judge by";
    }
}

// Where the kernel does not settle it and the file system's time cannot be had either (no unnamed
// files, and the times of the file held cannot be set), nothing rules a writer out: the file may be
// written, both before a removal and after it was found emptied, however long ago it was written.
TEST_F(Writers, WhereNoTimeCanBeHadWhatTheKernelDoesNotSettleMayBeWritten) {
    std::ofstream(dir / "card.vcf", std::ios::trunc).flush();  // a minute ago, by the clocks below
    struct Case {
        const char* fileSystem;
        unsigned long kind;
        int leaseError;
        bool writingNow;  // before a removal; after emptying, it may be in every case
    } cases[] = {
        {"NFSv3", kNfs, EINVAL, true},
        {"NFSv4 without a delegation", kNfs, EAGAIN, true},
        {"FUSE, lease granted", kFuse, 0, true},
        {"a local disk, another user's file", kLocal, EACCES, true},
        {"a local disk, lease granted: the kernel's word needs no time", kLocal, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSystem);
        const AsFileSystem fileSystem(c.kind, c.leaseError, true);
        const testenv::ScopedSystemCallHook timesRefused(testenv::failingEvery(SystemCall::SetTimes, EPERM));
        files::HeldFileSystem held(lock);
        const files::WriterVerdict now = writingNow();
        EXPECT_EQ(now.mayBeWritten, c.writingNow) << now.why;
        const files::WriterVerdict emptied = mayComeBack();
        EXPECT_TRUE(emptied.mayBeWritten) << emptied.why;
        EXPECT_EQ(held.takeCannotTell() & files::kNoTime, files::kNoTime) << "the time was had after all";
        for (const files::WriterVerdict* v : {&now, &emptied}) {
            if (v->mayBeWritten) EXPECT_EQ(v->why, "whether another program is still writing it cannot be told here");
        }
    }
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

    const testenv::ScopedSystemCallHook noUnnamedFiles(testenv::failingEvery(SystemCall::Open, EOPNOTSUPP));
    {
        files::HeldFileSystem held(lock);
        const std::optional<std::int64_t> fromTheHeldFile = files::fileSystemNow(dirFd);
        ASSERT_TRUE(fromTheHeldFile) << "a file this process holds tells the time without unnamed files";
        EXPECT_GE(*fromTheHeldFile, *after);
        EXPECT_EQ(held.takeCannotTell(), 0u);
    }
    EXPECT_FALSE(files::fileSystemNow(dirFd)) << "a time made up where the file system cannot be asked";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 3u) << "a file it was asked by is left behind";
}

}  // namespace
