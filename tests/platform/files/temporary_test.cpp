// Temporaries: hidden, named after their target, created with the mode asked for, removed when
// let go unplaced; and a cleaner that removes the ones left by a writer that died, never one a
// writer still holds.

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
        EXPECT_EQ(files::temporaryTarget(name), std::optional<std::string_view>("card.vcf")) << name;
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
    EXPECT_EQ(files::temporaryTarget(moved.name()), std::optional<std::string_view>("b"));
    moved.discard();
    EXPECT_TRUE(entriesOf(dir.path()).empty());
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

TEST(TemporaryNames, GiveBackTheirTargetAndNothingElseDoes) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {".card.vcf.tmp-0123456789uv", "card.vcf"},
        {".registry.reg.tmp-abcdefghijkl", "registry.reg"},
        {".x.tmp-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "x"},  // a UUID, as temporaries once had
        {".a.tmp-b.tmp-0123456789ab", "a.tmp-b"},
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
    for (const auto& [name, target] : cases) {
        const std::optional<std::string_view> got = files::temporaryTarget(name);
        EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, target) << name;
    }
}

// Its caller holds the lock every writer of these temporaries writes under, so each one of a
// wanted target is stale; nothing else is touched.
TEST_F(Temporaries, TheCleanerRemovesTheTemporariesOfWantedTargetsAndNothingElse) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::Temporary t = files::writeTemporary(dirFd, dir.path(), "dead.vcf", "left behind", 0600);
        ::_exit(0);  // dies holding it: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    const files::Temporary other = write("registry.reg");
    std::ofstream(dir / ".plain.vcf.tmp-0123456789ab") << "written by hand";
    std::ofstream(dir / "kept.vcf") << "an item";
    std::ofstream(dir / ".kept.vcf") << "hidden, not a temporary";
    fs::create_directory(dir / ".dir.vcf.tmp-0123456789ab");
    std::ofstream(dir / "outside") << "a link's target";
    fs::create_symlink(dir / "outside", dir / ".link.vcf.tmp-0123456789ab");
    const std::vector<std::string> before = entriesOf(dir.path());

    const auto isCard = [](std::string_view target) { return target.ends_with(".vcf"); };
    EXPECT_EQ(files::removeStaleTemporaries(dirFd, isCard), 2u);
    std::vector<std::string> expected;
    for (const std::string& name : before) {
        if (!name.starts_with(".dead.vcf.tmp-") && name != ".plain.vcf.tmp-0123456789ab") expected.push_back(name);
    }
    EXPECT_EQ(entriesOf(dir.path()), expected);
    EXPECT_TRUE(fs::exists(dir / other.name()));
    EXPECT_TRUE(fs::is_symlink(dir / ".link.vcf.tmp-0123456789ab"));
    EXPECT_EQ(files::removeStaleTemporaries(dirFd, isCard), 0u);
}

}  // namespace
