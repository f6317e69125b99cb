// Reading a file another program may rewrite meanwhile: the verdict on what was read comes from
// the file's state after the read, so a rewrite in place that meets the read is told, wherever in
// the read it lands; odd entries are refused unopened; and a file is read with one read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_system_clock.hpp"
#include "files/open.hpp"
#include "files/read_file.hpp"
#include "later_clock.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using testenv::SystemCall;

constexpr long long kASecond = 1'000'000'000;

class ReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        std::ofstream(dir / "card.vcf") << "BEGIN:VCARD\r\nEND:VCARD\r\n";
    }
    void TearDown() override { ::close(dirFd); }
    // Reads the file as the store does: the file system's time taken first, the read judged by it.
    files::FileContents read(const char* name, std::size_t limit = 1 << 20) {
        return files::readRegularFile(dirFd, name, limit, files::fileSystemNow(dirFd));
    }
    // Another program writing `text` into the file itself, as an editor that saves in place does.
    void rewriteInPlace(const std::string& text) { std::ofstream(dir / "card.vcf", std::ios::trunc) << text; }

    testenv::TempDir dir;
    int dirFd = -1;
};

// A file left alone is read whole, settled, with one call of each kind.
TEST_F(ReadFile, ReadsAFileLeftAloneWholeWithOneRead) {
    std::vector<SystemCall::Kind> calls;
    files::FileContents got;
    {
        bool reading = false;
        const testenv::LaterClock aSecondLater(kASecond, [&](const SystemCall& call) {
            if (reading) calls.push_back(call.kind);
            return 0;
        });
        const std::optional<std::int64_t> readStart = files::fileSystemNow(dirFd);
        reading = true;
        got = files::readRegularFile(dirFd, "card.vcf", 1 << 20, readStart);
    }
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(got.text, "BEGIN:VCARD\r\nEND:VCARD\r\n");
    EXPECT_TRUE(got.settled);
    EXPECT_EQ(got.stamp, *files::FileStamp::of((dir / "card.vcf").string()));
    EXPECT_EQ(calls, (std::vector<SystemCall::Kind>{SystemCall::StatAt, SystemCall::Open, SystemCall::Read, SystemCall::Stat,
                                                    SystemCall::Close}));
}

// Another program rewrites the file in place at each call of the read: emptied, cut or replaced,
// the read is never taken as settled, whatever the clock says.
TEST_F(ReadFile, ARewriteInPlaceThatMeetsTheReadLeavesItUnsettled) {
    const std::string theirs = "BEGIN:VCARD\r\nFN:Theirs, a longer card\r\nEND:VCARD\r\n";
    struct Case {
        const char* name;
        SystemCall::Kind at;
        std::function<void()> theyDo;
    };
    const std::vector<Case> cases = {
        {"emptied once looked at", SystemCall::Open, [&] { rewriteInPlace(""); }},
        {"emptied once opened", SystemCall::Read, [&] { rewriteInPlace(""); }},
        {"cut short once opened", SystemCall::Read, [&] { rewriteInPlace("BEGIN:VCARD\r\n"); }},
        {"rewritten after the read", SystemCall::Stat, [&] { rewriteInPlace(theirs); }},
        {"grown once opened", SystemCall::Read,
         [&] { std::ofstream(dir / "card.vcf", std::ios::app) << "NOTE:more\r\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "card.vcf", std::ios::trunc) << "BEGIN:VCARD\r\nEND:VCARD\r\n";
        bool done = false;
        const testenv::LaterClock aSecondLater(kASecond, [&](const SystemCall& call) {
            if (call.kind == c.at && !done) {
                done = true;
                c.theyDo();
            }
            return 0;
        });
        const files::FileContents got = read("card.vcf");
        EXPECT_TRUE(done);
        EXPECT_EQ(got.error, 0);
        EXPECT_FALSE(got.settled) << "read \"" << got.text << "\"";
        EXPECT_FALSE(got.validator());
    }
}

// What a stamp is judged by is the clock of the file system that stamped it, never the program's:
// a file written a moment ago is unsettled whatever the program's clock says, and one the file
// system stamped a second before the read is settled however far behind the program's clock is.
TEST_F(ReadFile, IsJudgedByTheFileSystemsClockNeverTheProgramsOwn) {
    struct Case {
        const char* name;
        long long programAhead;
        long long fileSystemAhead;
        bool settled;
    };
    const long long anHour = 3600 * kASecond;
    for (const Case& c : {Case{"program an hour on", anHour, 0, false}, Case{"program five seconds on", 5 * kASecond, 0, false},
                          Case{"program an hour behind", -anHour, 0, false},
                          Case{"program an hour behind, file system a second on", -anHour, kASecond, true},
                          Case{"program five seconds on, file system a second on", 5 * kASecond, kASecond, true}}) {
        SCOPED_TRACE(c.name);
        const testenv::LaterClock clocks(c.programAhead, [](const SystemCall&) { return 0; }, false,
                                         c.fileSystemAhead - c.programAhead);
        EXPECT_EQ(read("card.vcf").settled, c.settled);
    }
    EXPECT_FALSE(files::readRegularFile(dirFd, "card.vcf", 1 << 20).settled) << "settled without the file system's time";
}

TEST_F(ReadFile, RefusesWhatIsNoRegularFileAndWhatIsTooLarge) {
    ASSERT_EQ(::mkfifo((dir / "fifo.vcf").c_str(), 0600), 0);
    fs::create_symlink(dir / "card.vcf", dir / "link.vcf");
    fs::create_directory(dir / "folder.vcf");
    struct Case {
        const char* name;
        int error;
    };
    for (const Case c : {Case{"fifo.vcf", files::kNotRegularFile}, Case{"link.vcf", ELOOP}, Case{"folder.vcf", files::kNotRegularFile},
                         Case{"missing.vcf", ENOENT}}) {
        bool opened = false;
        const testenv::ScopedSystemCallHook hook([&](const SystemCall& call) {
            opened = opened || (call.kind == SystemCall::Open && call.name == std::string(c.name));
            return 0;
        });
        EXPECT_EQ(read(c.name).error, c.error) << c.name;
        EXPECT_FALSE(opened) << c.name << " was opened";
    }
    EXPECT_EQ(read("card.vcf", 10).error, EFBIG);

    // Another entry takes the name between the look and the open: a FIFO is refused once opened.
    const testenv::ScopedSystemCallHook fifoMeanwhile([&](const SystemCall& call) {
        if (call.kind == SystemCall::Open && fs::is_regular_file(dir / "card.vcf")) {
            fs::remove(dir / "card.vcf");
            EXPECT_EQ(::mkfifo((dir / "card.vcf").c_str(), 0600), 0);
        }
        return 0;
    });
    EXPECT_EQ(read("card.vcf").error, files::kNotRegularFile);
}

TEST_F(ReadFile, AFailedCallIsTheSystemsError) {
    for (const SystemCall::Kind kind : {SystemCall::StatAt, SystemCall::Open, SystemCall::Read, SystemCall::Stat}) {
        const testenv::ScopedSystemCallHook failing(testenv::failingEvery(kind, EIO));
        const files::FileContents got = read("card.vcf");
        EXPECT_EQ(got.error, EIO) << kind;
        EXPECT_TRUE(got.text.empty());
    }
}

}  // namespace
