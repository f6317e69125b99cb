// Listing a folder: every entry with its kind, however many, through the system-call seam; and a
// listing a change met is told from one that names every entry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/file_system_clock.hpp"
#include "files/listing.hpp"
#include "later_clock.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using testenv::SystemCall;
using Kind = files::ListedEntry::Kind;

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }
    // Lists the folder as the store does: the file system's time taken first, the listing judged by it.
    std::map<std::string, Kind> list(files::Listing& listing) {
        EXPECT_EQ(files::listDirectory(dirFd, listing, files::fileSystemNow(dirFd)), 0);
        std::map<std::string, Kind> out;
        for (const files::ListedEntry& e : listing.entries) EXPECT_TRUE(out.emplace(e.name, e.kind).second) << e.name;
        return out;
    }

    testenv::TempDir dir;
    int dirFd = -1;
};

TEST_F(Listing, NamesEveryEntryWithItsKindHoweverMany) {
    std::ofstream(dir / "file.vcf") << "x";
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file.vcf", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (int i = 0; i < 3000; ++i) std::ofstream(dir / ("n" + std::to_string(i) + std::string(40, 'x')));
    files::Listing listing;
    const std::map<std::string, Kind> entries = list(listing);
    EXPECT_EQ(entries.size(), 3004u);
    EXPECT_EQ(entries.at("file.vcf"), Kind::Regular);
    EXPECT_EQ(entries.at("folder"), Kind::Directory);
    EXPECT_EQ(entries.at("link"), Kind::SymbolicLink);
    EXPECT_EQ(entries.at("fifo"), Kind::Other);
    EXPECT_FALSE(entries.contains(".") || entries.contains(".."));
}

// A listing in one call is one moment's entries, whatever changes around it. One of several calls
// is settled only when no entry changed from a tick before it began: a rename between its calls,
// or one just before, leaves it unsettled, as it may then have missed the name.
TEST_F(Listing, IsSettledWhenItNamesOneMomentsEntries) {
    std::ofstream(dir / "a.vcf") << "a";
    std::ofstream(dir / "b.vcf") << "b";
    files::Listing listing;
    {
        const testenv::ScopedSystemCallHook renamedAsItIsListed([&](const SystemCall& call) {
            if (call.kind == SystemCall::ListDirectory && fs::exists(dir / "a.vcf")) fs::rename(dir / "a.vcf", dir / "c.vcf");
            return 0;
        });
        EXPECT_EQ(list(listing), (std::map<std::string, Kind>{{"b.vcf", Kind::Regular}, {"c.vcf", Kind::Regular}}));
        EXPECT_TRUE(listing.settled) << "one call";
    }

    for (int i = 0; i < 5000; ++i) std::ofstream(dir / ("n" + std::to_string(i) + std::string(40, 'x') + ".vcf"));
    {
        const testenv::LaterClock aSecondLater(1'000'000'000);
        EXPECT_EQ(list(listing).size(), 5002u);
        EXPECT_TRUE(listing.settled) << "nothing changed for a second";
    }
    {
        // Seen from a clock a second behind, the test's own changes are a moment old.
        const testenv::LaterClock aSecondEarlier(-1'000'000'000);
        list(listing);
        EXPECT_FALSE(listing.settled) << "changed within the tick before";
    }
    {
        // The program's clock an hour on, the file system's where it is: the changes are a moment
        // old by the clock that stamped them, whatever the program's says.
        const testenv::LaterClock programAnHourOn(3'600'000'000'000, [](const SystemCall&) { return 0; }, false,
                                                  -3'600'000'000'000);
        std::ofstream(dir / "just-now.vcf") << "new";
        list(listing);
        EXPECT_FALSE(listing.settled) << "judged by the program's clock";
    }
    {
        files::Listing noTime;
        EXPECT_EQ(files::listDirectory(dirFd, noTime), 0);
        EXPECT_FALSE(noTime.settled) << "settled without the file system's time";
    }
    {
        int calls = 0;
        const testenv::LaterClock aSecondLater(1'000'000'000, [&](const SystemCall& call) {
            if (call.kind == SystemCall::ListDirectory && ++calls == 2) fs::rename(dir / "b.vcf", dir / "d.vcf");
            return 0;
        });
        list(listing);
        EXPECT_GE(calls, 2);
        EXPECT_FALSE(listing.settled) << "renamed between its calls";
    }
}

// A folder removed before it is listed holds nothing.
TEST_F(Listing, ARemovedFolderHoldsNothing) {
    fs::create_directory(dir / "gone2");
    const int gone = ::open((dir / "gone2").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(gone, 0);
    fs::remove(dir / "gone2");
    files::Listing listing;
    EXPECT_EQ(files::listDirectory(gone, listing), 0);
    EXPECT_TRUE(listing.entries.empty());
    ::close(gone);
}

TEST_F(Listing, AFailureIsTheSystemsErrorAndNoEntries) {
    std::ofstream(dir / "a.vcf") << "a";
    for (const SystemCall::Kind kind : {SystemCall::Open, SystemCall::ListDirectory, SystemCall::Stat}) {
        const testenv::ScopedSystemCallHook failing(testenv::failingEvery(kind, EIO));
        files::Listing listing;
        EXPECT_EQ(files::listDirectory(dirFd, listing), EIO) << kind;
        EXPECT_TRUE(listing.entries.empty());
    }
}

}  // namespace
