// The one open by name: regular files only, never a wait on a FIFO or a device; and the reads,
// locks and random bytes the other layers take from here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files/io.hpp"
#include "files/lock.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/random.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

// A test that would wait forever fails instead: the alarm ends the process.
class NoWait {
public:
    NoWait() { ::alarm(30); }
    ~NoWait() { ::alarm(0); }
};

class OpenByName : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir / "file") << "contents";
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        fs::create_directory(dir / "folder");
        fs::create_symlink(dir / "file", dir / "link");
        fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    }
    testenv::TempDir dir;
    NoWait guard;
};

TEST_F(OpenByName, OpensRegularFilesAndRefusesEverythingElseAtOnce) {
    struct Case {
        const char* name;
        int flags;
        int error;  // 0: opened
    };
    const Case cases[] = {
        {"file", O_RDONLY, 0},
        {"file", O_WRONLY | O_APPEND, 0},
        {"link", O_RDONLY, 0},  // followed unless O_NOFOLLOW
        {"link", O_RDONLY | O_NOFOLLOW, ELOOP},
        {"fifo", O_RDONLY, files::kNotRegularFile},
        {"fifo", O_WRONLY, files::kNotRegularFile},  // no reader: a blocking open would wait forever
        {"fifo", O_WRONLY | O_APPEND | O_CREAT, files::kNotRegularFile},
        {"link-to-fifo", O_RDONLY, files::kNotRegularFile},
        {"folder", O_RDONLY, files::kNotRegularFile},
        {"missing", O_RDONLY, ENOENT},
        {"file", O_WRONLY | O_CREAT | O_EXCL, EEXIST},
        {"fifo", O_WRONLY | O_CREAT | O_EXCL, EEXIST},
    };
    for (const Case& c : cases) {
        errno = 0;
        const files::UniqueFd fd = files::openRegular((dir / c.name).c_str(), c.flags);
        EXPECT_EQ(bool(fd), c.error == 0) << c.name << " flags " << c.flags;
        if (!fd) {
            EXPECT_EQ(errno, c.error) << c.name << " flags " << c.flags;
        } else {
            EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0) << "left non-blocking: " << c.name;
        }
    }
    EXPECT_EQ(files::openRegular("/dev/null", O_WRONLY).get(), -1);
    EXPECT_EQ(errno, files::kNotRegularFile) << "a device is never opened";
    EXPECT_EQ(files::errorText(files::kNotRegularFile), "not a regular file");
}

TEST_F(OpenByName, CreatesWithTheModeGivenInADirectoryOpenByDescriptor) {
    const files::UniqueFd folder = files::openDirectory((dir / "folder").c_str());
    ASSERT_TRUE(folder);
    struct stat st {};
    const mode_t old = ::umask(0);
    const files::UniqueFd fd = files::openRegular(folder.get(), "new", O_WRONLY | O_CREAT | O_EXCL, 0640, &st);
    ::umask(old);
    ASSERT_TRUE(fd);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(fs::exists(dir / "folder" / "new"));
    EXPECT_FALSE(files::openDirectory(AT_FDCWD, (dir / "link").c_str(), false)) << "a link is not followed";
    EXPECT_FALSE(files::openDirectory((dir / "file").c_str()));
    EXPECT_EQ(errno, ENOTDIR);
}

// A bounded read tells a file over the bound by its content, not by its size.
// What the system says after the look: a FIFO that took the name between the look and the open
// (its open for writing refused with ENXIO) is no regular file; a failed look at the open file
// closes it and says why; a signal during the open is no failure.
TEST_F(OpenByName, TheOpenFileIsJudgedAgainAfterTheOpen) {
    using K = testenv::SystemCall;
    struct Case {
        const char* name;
        K::Kind call;
        int error;
        int expected;  // 0: opened
    };
    const Case cases[] = {
        {"a FIFO in the name meanwhile", K::Open, ENXIO, files::kNotRegularFile},
        {"no permission", K::Open, EACCES, EACCES},
        {"the open file cannot be looked at", K::Stat, EIO, EIO},
        {"its blocking mode cannot be set back", K::Control, EBADF, EBADF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int closes = 0;
        const testenv::ScopedSystemCallHook hook([&](const testenv::SystemCall& call) {
            if (call.kind == K::Close) ++closes;
            return call.kind == c.call ? c.error : 0;
        });
        errno = 0;
        const files::UniqueFd fd = files::openRegular((dir / "file").c_str(), O_WRONLY);
        EXPECT_FALSE(fd);
        EXPECT_EQ(errno, c.expected);
        EXPECT_EQ(closes, c.call == K::Stat || c.call == K::Control ? 1 : 0) << "what was opened is closed";
    }
    int interrupted = 0;
    const testenv::ScopedSystemCallHook interrupting([&](const testenv::SystemCall& call) {
        return call.kind == K::Open && interrupted++ == 0 ? EINTR : 0;
    });
    EXPECT_TRUE(files::openRegular((dir / "file").c_str(), O_RDONLY));
    EXPECT_EQ(interrupted, 2);
}

// A file created and then refused (here: its blocking mode cannot be set back) is removed again:
// nothing of it is anyone else's.
TEST_F(OpenByName, AFileCreatedAndRefusedIsRemoved) {
    const testenv::ScopedSystemCallHook refused(testenv::failingEvery(testenv::SystemCall::Control, EIO));
    errno = 0;
    EXPECT_FALSE(files::openRegular((dir / "new").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

TEST(ReadRest, ReadsToTheBoundAndSaysWhenThereIsMore) {
    const testenv::TempDir dir;
    struct Case {
        std::size_t size, limit;
        int error;
    };
    for (const Case c : {Case{0, 10, 0}, Case{10, 10, 0}, Case{11, 10, EFBIG}, Case{200000, 300000, 0},
                         Case{200000, 199999, EFBIG}}) {
        const std::string contents(c.size, 'x');
        std::ofstream(dir / "f", std::ios::binary | std::ios::trunc) << contents;
        const files::UniqueFd fd = files::openRegular((dir / "f").c_str(), O_RDONLY);
        std::string out = "kept:";
        EXPECT_EQ(files::readRest(fd.get(), out, c.limit), c.error) << c.size << " of " << c.limit;
        if (c.error == 0) {
            EXPECT_EQ(out, "kept:" + contents);
        }
    }
}

TEST(SystemCalls, AHookFailsTheCallsItIsGivenUntilRemoved) {
    const testenv::TempDir dir;
    std::ofstream(dir / "f") << "data";
    const files::UniqueFd fd = files::openRegular((dir / "f").c_str(), O_RDONLY);
    std::string out;
    {
        const testenv::ScopedSystemCallHook failing(testenv::failingEvery(testenv::SystemCall::Read, EIO));
        EXPECT_EQ(files::readRest(fd.get(), out), EIO);
        EXPECT_TRUE(files::openRegular((dir / "f").c_str(), O_RDONLY)) << "only reads fail";
    }
    EXPECT_EQ(files::readRest(fd.get(), out), 0);
    EXPECT_EQ(out, "data");
}

TEST(LockFile, AHeldLockIsToldAtOnceAndSharedLocksMeet) {
    const testenv::TempDir dir;
    std::ofstream(dir / "lock");
    const auto open = [&] { return files::openRegular((dir / "lock").c_str(), O_RDWR); };
    const files::UniqueFd first = open(), second = open();
    using files::LockMode, files::LockWait;
    EXPECT_EQ(files::lockFile(first.get(), LockMode::Exclusive, LockWait::No), 0);
    EXPECT_EQ(files::lockFile(second.get(), LockMode::Exclusive, LockWait::No), EWOULDBLOCK);
    EXPECT_EQ(files::lockFile(second.get(), LockMode::Shared, LockWait::No), EWOULDBLOCK);
    EXPECT_EQ(files::lockFile(first.get(), LockMode::Shared, LockWait::No), 0) << "the holder may change its lock";
    EXPECT_EQ(files::lockFile(second.get(), LockMode::Shared, LockWait::UntilFree), 0);
}

TEST(RandomBytes, FillsWhateverItIsGiven) {
    std::array<std::byte, 33> a{}, b{};
    files::randomBytes(a);
    files::randomBytes(b);
    EXPECT_NE(a, b);
    EXPECT_NE(files::randomValue<std::uint64_t>(), files::randomValue<std::uint64_t>());
}

// A signal during the draw is asked again; a system that cannot give random bytes is an error
// that says so.
TEST(RandomBytes, AreDrawnAgainAfterASignalAndAFailureSaysWhat) {
    int draws = 0;
    {
        const testenv::ScopedSystemCallHook interrupted([&](const testenv::SystemCall& call) {
            return call.kind == testenv::SystemCall::Random && draws++ == 0 ? EINTR : 0;
        });
        files::randomValue<std::uint64_t>();
    }
    EXPECT_EQ(draws, 2);
    const testenv::ScopedSystemCallHook failing(testenv::failingEvery(testenv::SystemCall::Random, ENOSYS));
    try {
        files::randomValue<std::uint64_t>();
        ADD_FAILURE() << "no error";
    } catch (const files::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("Could not draw random bytes from the system"), std::string::npos) << e.what();
        EXPECT_EQ(e.error(), ENOSYS);
    }
}

}  // namespace
