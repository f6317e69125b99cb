// Temporaries: hidden, named after their target, created with the mode asked for, removed when
// let go unplaced, kept where they are when asked; and names that say what they are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dir_entries.hpp"
#include "files/file_stamp.hpp"
#include "files/temporary.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::entriesOf;

class Temporaries : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }
    files::Temporary write(const std::string& target, const std::string& contents = "data", mode_t mode = 0600) {
        return files::writeTemporary(dirFd, dir.path(), target, contents, mode);
    }

    testenv::TempDir dir;
    int dirFd = -1;
};

TEST_F(Temporaries, AreHiddenNamedAfterTheirTargetAndGoneWhenLetGo) {
    std::string name;
    {
        files::Temporary t = write("card.vcf", "BEGIN:VCARD");
        name = t.name();
        EXPECT_EQ(files::parseTemporaryName(name)->target, "card.vcf") << name;
        EXPECT_FALSE(files::parseTemporaryName(name)->swap) << "a swap record comes with the swap";
        EXPECT_EQ(t.targetPath(), dir / "card.vcf");
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{name});
        std::ifstream in(dir / name);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "BEGIN:VCARD");
    }
    EXPECT_TRUE(entriesOf(dir.path()).empty()) << "the temporary outlived its holder";

    // Moving keeps one temporary; assigning over a held one discards that one.
    files::Temporary a = write("a");
    files::Temporary b = write("b");
    files::Temporary moved(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(entriesOf(dir.path()).size(), 2u);
    moved = std::move(b);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{moved.name()});
    EXPECT_EQ(files::parseTemporaryName(moved.name())->target, "b");
    moved.discard();
    EXPECT_TRUE(entriesOf(dir.path()).empty());

    // Kept: let go of, and left where it is.
    files::Temporary kept = write("c");
    const std::string keptName = kept.name();
    EXPECT_EQ(kept.keep(), dir / keptName);
    EXPECT_FALSE(kept);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{keptName});
}

TEST_F(Temporaries, TakeTheModeAskedForWhateverTheUmask) {
    struct Case {
        mode_t umask, asked;
    };
    for (const Case c : {Case{022, 0600}, Case{077, 0640}, Case{0, 0600}, Case{0277, 0644}}) {
        const mode_t old = ::umask(c.umask);
        files::Temporary t = write("f", "x", c.asked);
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(::lstat((dir / t.name()).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.asked) << "umask " << c.umask;
        EXPECT_EQ(files::FileStamp::of(st), t.written()) << "the stamp of the file as written";
    }
}

TEST(TemporaryNames, GiveBackTheirTargetAndSwapRecordAndNothingElseDoes) {
    struct Case {
        std::string name;
        std::optional<std::string> target;
        bool swapRecord = false;
    };
    const std::string record = "-" + std::string(13, '1') + std::string(13, 'v');
    const std::vector<Case> cases = {
        {".card.vcf.tmp-0123456789uv", "card.vcf"},
        {".registry.reg.tmp-abcdefghijkl", "registry.reg"},
        {".x.tmp-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "x"},  // a UUID, as temporaries once had
        {".a.tmp-b.tmp-0123456789ab", "a.tmp-b"},
        {".card.vcf.tmp-0123456789ab" + record, "card.vcf", true},
        {".card.vcf.tmp-0123456789ab" + record.substr(0, 26), std::nullopt},  // a record cut short
        {".card.vcf.tmp-0123456789ab" + record + "1", std::nullopt},
        {".card.vcf.tmp-0123456789ab_" + record.substr(1), std::nullopt},
        {".card.vcf.tmp-0123456789ab-" + std::string(26, 'w'), std::nullopt},
        {"card.vcf.tmp-0123456789ab", std::nullopt},            // not hidden
        {"..tmp-0123456789ab", std::nullopt},                   // no target
        {".card.vcf.tmp-0123456789a", std::nullopt},           // too short
        {".card.vcf.tmp-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b0", std::nullopt},  // too long
        {".card.vcf.tmp-0123456789AB", std::nullopt},           // not a character a temporary has
        {".card.vcf.tmp-01234567 9ab", std::nullopt},
        {".registry.reg.backup", std::nullopt},
        {".card.vcf", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<files::TemporaryName> got = files::parseTemporaryName(c.name);
        EXPECT_EQ(got ? std::optional<std::string>(std::string(got->target)) : std::nullopt, c.target) << c.name;
        if (got) {
            EXPECT_EQ(got->swap.has_value(), c.swapRecord) << c.name;
        }
    }
}

// What a swap record holds is read back as it was written: the codes of two files' identities,
// which a rename keeps and any other change moves.
TEST(SwapCodes, FollowAFileThroughARenameAndNothingElse) {
    const files::FileStamp file{1, 2, 3, 4, 5};
    EXPECT_EQ(files::swapCode(file), files::swapCode({9, 2, 3, 4, 99})) << "another device or change time: the same file renamed";
    for (const files::FileStamp other : {files::FileStamp{1, 7, 3, 4, 5}, files::FileStamp{1, 2, 7, 4, 5}, files::FileStamp{1, 2, 3, 7, 5}}) {
        EXPECT_NE(files::swapCode(file), files::swapCode(other));
    }
}

}  // namespace
