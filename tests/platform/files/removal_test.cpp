// The one removal of a file another program may have opened: proven by its contents, and never
// while a process may still write it. A file held open for writing stays, and so does one a
// process begins to open for writing while it is being proven; where no lease can be had, one
// written within the last two seconds stays; anything unproven, or of another kind, is never
// removed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "files/removal.hpp"
#include "later_clock.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using testenv::SystemCall;
using Outcome = files::Removal::Outcome;

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Removal : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }
    files::Removal remove(const std::string& name = "card.vcf") {
        return files::removeProven(dirFd, name, 1 << 20, [](std::string_view text) { return text == "ours"; });
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }

    testenv::TempDir dir;
    int dirFd = -1;
};

// No lease where the system grants none (another user's file, a file system without leases).
testenv::SystemCallHook withoutLeases(int error = EINVAL) {
    return [error](const SystemCall& call) { return call.kind == SystemCall::Control && call.command == F_SETLEASE ? error : 0; };
}

TEST_F(Removal, RemovesOnlyWhatItProvesAndNoProcessMayStillWrite) {
    struct Case {
        const char* name;
        std::function<void()> make;
        Outcome outcome;
        const char* reasonSays = "";
    };
    std::optional<int> held;
    const std::vector<Case> cases = {
        {"its own contents, held by nobody", [&] { write("card.vcf", "ours"); }, Outcome::Removed},
        {"nothing at the name", [] {}, Outcome::Gone},
        {"other contents", [&] { write("card.vcf", "theirs"); }, Outcome::Unproven},
        {"a symbolic link to its own contents",
         [&] {
             write("elsewhere", "ours");
             fs::create_symlink(dir / "elsewhere", dir / "card.vcf");
         },
         Outcome::Unproven, "symbolic link"},
        {"a folder", [&] { fs::create_directory(dir / "card.vcf"); }, Outcome::Unproven, "not a regular file"},
        {"its own contents, held open for writing by another program",
         [&] {
             write("card.vcf", "ours");
             held = ::open((dir / "card.vcf").c_str(), O_WRONLY | O_CLOEXEC);
         },
         Outcome::MayBeWritten, "holds it open for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "card.vcf");
        fs::remove_all(dir / "elsewhere");
        c.make();
        const files::Removal removal = remove();
        EXPECT_EQ(removal.outcome, c.outcome);
        EXPECT_NE(removal.reason.find(c.reasonSays), std::string::npos) << removal.reason;
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / "card.vcf")), c.outcome != Outcome::Removed && c.outcome != Outcome::Gone);
        if (held) {
            // The program that held it writes its edit through its descriptor: it is at the name.
            ASSERT_EQ(::pwrite(*held, "edit", 4, 0), 4);
            ::close(*held);
            held.reset();
            EXPECT_EQ(textOf(dir / "card.vcf"), "edit");
        }
    }
}

// Where the kernel cannot be asked, the file's own times judge, by its file system's clock: one
// written within the last two seconds may be held by a writer that has just written it.
TEST_F(Removal, WithoutALeaseAFileWrittenLatelyStays) {
    write("card.vcf", "ours");
    {
        const testenv::LaterClock now(0, withoutLeases());
        const files::Removal removal = remove();
        EXPECT_EQ(removal.outcome, Outcome::MayBeWritten);
        EXPECT_NE(removal.reason.find("cannot be asked"), std::string::npos) << removal.reason;
        EXPECT_NE(removal.reason.find("it was written less than a second ago"), std::string::npos) << removal.reason;
    }
    EXPECT_TRUE(fs::exists(dir / "card.vcf"));
    {
        const testenv::LaterClock threeSecondsOn(3'000'000'000, withoutLeases(EACCES));
        EXPECT_EQ(remove().outcome, Outcome::Removed);
    }
    EXPECT_FALSE(fs::exists(dir / "card.vcf"));
}

// Another entry that takes the name between the proof and the removal is not the file proven.
TEST_F(Removal, NeverRemovesAFileThatTookTheNameMeanwhile) {
    write("card.vcf", "ours");
    bool swapped = false;
    int looks = 0;
    const testenv::ScopedSystemCallHook hook([&](const SystemCall& call) {
        // The second look at the name, once the file was read and proven.
        if (call.kind == SystemCall::StatAt && ++looks == 2) {
            swapped = true;
            std::ofstream(dir / "newer", std::ios::binary) << "theirs";
            fs::rename(dir / "newer", dir / "card.vcf");
        }
        return 0;
    });
    EXPECT_EQ(remove().outcome, Outcome::Unproven);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(textOf(dir / "card.vcf"), "theirs");
}

std::atomic<bool> leaseBroken{false};
void noteLeaseBreak(int) { leaseBroken = true; }

// A program that begins to open the file for writing while it is being proven waits for the lease
// to go: the file stays, and that program writes it.
TEST_F(Removal, AWriterOpeningTheFileWhileItIsProvenKeepsIt) {
    write("card.vcf", "ours");
    struct sigaction noted {};
    noted.sa_handler = noteLeaseBreak;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGURG, &noted, &previous), 0);
    leaseBroken = false;
    pid_t writer = -1;
    int looks = 0;
    const testenv::ScopedSystemCallHook hook([&](const SystemCall& call) {
        // The second look at the name: the first is the open's own, before the lease is taken.
        if (call.kind == SystemCall::StatAt && ++looks == 2) {
            writer = ::fork();
            if (writer == 0) {
                const int fd = ::open((dir / "card.vcf").c_str(), O_WRONLY | O_CLOEXEC);
                const bool wrote = fd >= 0 && ::pwrite(fd, "edit", 4, 0) == 4;
                ::_exit(wrote ? 0 : 1);
            }
            // Until the kernel tells the lease's holder that a writer waits for it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!leaseBroken && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    });
    const files::Removal removal = remove();
    ASSERT_GT(writer, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ::sigaction(SIGURG, &previous, nullptr);
    ASSERT_TRUE(leaseBroken) << "the writer never met the lease";
    EXPECT_EQ(removal.outcome, Outcome::MayBeWritten);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(textOf(dir / "card.vcf"), "edit");
}

}  // namespace
