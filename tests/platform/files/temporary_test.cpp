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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dir_entries.hpp"
#include "files/file_stamp.hpp"
#include "files/keyed_code.hpp"
#include "files/replace.hpp"
#include "files/temporary.hpp"
#include "files/temporary_key.hpp"
#include "files/set_aside.hpp"
#include "system_call_hook.hpp"
#include "files/temporary_names.hpp"
#include "test_env.hpp"
#include "vb/utf8.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::entriesOf;
namespace names = files::names;

class Temporaries : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }
    files::Temporary write(const std::string& target, const std::string& contents = "data", mode_t mode = 0600) {
        return files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), target, contents, mode);
    }

    testenv::TempDir dir;
    int dirFd = -1;
};

TEST_F(Temporaries, AreHiddenNamedAfterTheirTargetAndGoneWhenLetGo) {
    std::string name;
    {
        files::Temporary t = write("card.vcf", "BEGIN:VCARD");
        name = t.name();
        EXPECT_EQ(files::parseTemporaryName(name)->stem, "card.vcf") << name;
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
    EXPECT_EQ(files::parseTemporaryName(moved.name())->stem, "b");
    moved.discard();
    EXPECT_TRUE(entriesOf(dir.path()).empty());

    // Released: let go of, and left where it is.
    files::Temporary released = write("c");
    const std::string releasedName = released.name();
    EXPECT_EQ(released.release(), dir / releasedName);
    EXPECT_FALSE(released);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{releasedName});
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

// Set aside: under a name of its own that no reader takes for a temporary or an item, never in
// place of another entry.
TEST_F(Temporaries, SetAsideUnderANameNothingActsOn) {
    files::Temporary t = write("card.vcf", "theirs");
    const std::string name = t.name();
    t.release();
    const std::string aside = files::setAside(dirFd, name, "card.vcf");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{aside});
    EXPECT_TRUE(aside.starts_with(".card.vcf.kept-")) << aside;
    EXPECT_FALSE(files::parseTemporaryName(aside));
    EXPECT_EQ(testenv::fileText(dir / aside), "theirs");

    // Where no set-aside name can be had, it stays under its own.
    std::ofstream(dir / "other") << "other";
    const testenv::ScopedSystemCallHook refused(testenv::failingEvery(testenv::SystemCall::RenameNoReplace, EIO));
    EXPECT_EQ(files::setAside(dirFd, "other", "other"), "other");
    EXPECT_EQ(testenv::fileText(dir / "other"), "other");
}

// Any name a file system allows has temporaries whose names fit NAME_MAX, armed ones too; a
// target too long to be spelt out whole is cut at a character's boundary, keeps its extension,
// and is told from every other name by its code.
TEST_F(Temporaries, NamesFitNameMaxWhateverTheTarget) {
    const files::CodeKey& key = files::temporaryKey();
    const std::string accented = "\xc3\xa9";  // two bytes a character
    std::vector<std::string> targets;
    for (const std::size_t length : {std::size_t{1}, names::kStemMax - 4, names::kStemMax - 3, std::size_t{200}, std::size_t{211},
                                     std::size_t{237}, std::size_t{238}, std::size_t{251}}) {
        targets.push_back(std::string(length, 'n') + ".vcf");
    }
    for (std::size_t odd = 0; odd < 2; ++odd) {
        std::string t(odd, 'x');
        while (t.size() + accented.size() + 4 <= 255) t += accented;
        targets.push_back(t + ".vcf");
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target.size());
        ASSERT_LE(target.size(), 255u);
        files::Temporary t = write(target, "new");
        EXPECT_LE(t.name().size(), names::kNameMax);
        ASSERT_EQ(files::exchange(t, files::temporaryKey().code("nothing there")), files::Exchanged::NoTarget);
        EXPECT_TRUE(t.armed());
        EXPECT_LE(t.name().size(), names::kNameMax) << t.name();
        const std::string stem(files::parseTemporaryName(t.name())->stem);
        EXPECT_TRUE(stem.ends_with(".vcf")) << stem;
        EXPECT_TRUE(vb::utf8::isValid(stem)) << stem;
        if (target.size() <= names::kStemMax) {
            EXPECT_EQ(stem, target);
        } else {
            EXPECT_TRUE(names::isCut(stem)) << stem;
            EXPECT_TRUE(names::cutStemMatches(key, stem, target));
            std::string sibling = target;
            sibling[sibling.size() - 5] = sibling[sibling.size() - 5] == 'n' ? 'm' : 'n';
            EXPECT_FALSE(names::cutStemMatches(key, stem, sibling)) << "another long name of the same head";
        }
        EXPECT_LE(names::setAside(stem, names::code(0, names::kRandomLength)).size(), names::kNameMax);
    }
}

// The names a writer makes read back; other shapes are no temporary's; an unswapped name carries
// the code of its contents, and only an armed name tagged under this user's key passes.
TEST_F(Temporaries, NamesReadBackAndOnlyTheKeysTagPasses) {
    const files::CodeKey& key = files::temporaryKey();
    const std::string random = names::code(0x123456789abcdefu, names::kRandomLength);
    const std::string plain = names::unswapped("card.vcf", random, key.code("ours"));
    const files::SwapRecord record{1, 2, 3};
    const std::string armed = names::withSwapRecord(key, plain, record);
    EXPECT_EQ(names::withSwapRecord(key, armed, record), armed) << "armed again with the same record";
    struct Case {
        std::string name;
        std::optional<std::string> stem;
        bool armed = false;
    };
    const std::vector<Case> cases = {
        {plain, "card.vcf"},
        {armed, "card.vcf", true},
        {names::unswapped("a.tmp-b", random, 0), "a.tmp-b"},
        {armed.substr(0, armed.size() - 1), std::nullopt},  // cut short
        {armed + "0", std::nullopt},
        {plain.substr(1), std::nullopt},  // not hidden
        {".x.tmp-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", std::nullopt},  // a UUID, as temporaries once had
        {".card.vcf.tmp-0123456789ab", std::nullopt},  // the untagged names of before
        {"..tmp-" + plain.substr(plain.size() - names::kUnswappedSuffix), std::nullopt},  // no stem
        {".card.vcf.tmp-" + std::string(names::kUnswappedSuffix, 'w'), std::nullopt},
        {".card.vcf.tmp-" + std::string(names::kUnswappedSuffix - 1, '0') + "A", std::nullopt},
        {".card.vcf.kept-0123456789ab", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<files::TemporaryName> got = files::parseTemporaryName(c.name);
        EXPECT_EQ(got ? std::optional<std::string>(std::string(got->stem)) : std::nullopt, c.stem) << c.name;
        if (got) {
            EXPECT_EQ(got->swap.has_value(), c.armed) << c.name;
            EXPECT_EQ(names::tagPasses(key, c.name), c.armed) << c.name << ": only a swap record carries a tag";
        }
    }
    EXPECT_EQ(files::parseTemporaryName(plain)->written, key.code("ours")) << "the code of its contents";
    const std::optional<files::TemporaryName> read = files::parseTemporaryName(armed);
    EXPECT_EQ(read->written, 1u);
    EXPECT_EQ(read->swap->written, 1u);
    EXPECT_EQ(read->swap->basis, 2u);
    EXPECT_EQ(read->swap->putBack, 3u);

    // A look-alike: the same shape, any tag but the key's; or made under another user's key.
    std::string forged = armed;
    forged.back() = forged.back() == '0' ? '1' : '0';
    EXPECT_TRUE(files::parseTemporaryName(forged));
    EXPECT_FALSE(names::tagPasses(key, forged));
    const files::CodeKey otherUsers(std::array<std::byte, files::CodeKey::kBytes>{std::byte{7}});
    EXPECT_FALSE(names::tagPasses(otherUsers, armed));
    EXPECT_TRUE(names::tagPasses(otherUsers, names::withSwapRecord(otherUsers, plain, record)));
}

// The contents are written before the temporary has a name, so that its name never shows less
// than what its code says; where the file system cannot make a file without a name, or cannot
// link one, it is made under its name. Either way the name carries the code of what it holds.
TEST_F(Temporaries, AreNamedOnlyOnceWrittenWhole) {
    struct Case {
        const char* name;
        testenv::SystemCallHook hook;
        bool madeUnnamed;
    };
    const std::vector<Case> cases = {
        {"unnamed, then linked", [](const testenv::SystemCall&) { return 0; }, true},
        {"no O_TMPFILE on this file system",
         [](const testenv::SystemCall& call) {
             return call.kind == testenv::SystemCall::Open && std::string_view(call.name) == "." ? EOPNOTSUPP : 0;
         },
         false},
        {"no hard links on this file system", testenv::failingEvery(testenv::SystemCall::Link, EPERM), false},
        {"the first name taken when it is linked, the next free",
         [taken = std::make_shared<bool>(false)](const testenv::SystemCall& call) {
             return call.kind == testenv::SystemCall::Link && !std::exchange(*taken, true) ? EEXIST : 0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> namesAtTheWrite;
        const testenv::ScopedSystemCallHook hook([&](const testenv::SystemCall& call) {
            if (call.kind == testenv::SystemCall::Write) namesAtTheWrite = entriesOf(dir.path());
            return c.hook(call);
        });
        files::Temporary t = write("card.vcf", "the new card");
        EXPECT_EQ(namesAtTheWrite.empty(), c.madeUnnamed) << "named before it was written";
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{t.name()});
        EXPECT_EQ(testenv::fileText(dir / t.name()), "the new card");
        EXPECT_EQ(files::parseTemporaryName(t.name())->written, files::temporaryKey().code("the new card"));
        struct stat st {};
        ASSERT_EQ(::lstat((dir / t.name()).c_str(), &st), 0);
        EXPECT_EQ(files::FileStamp::of(st), t.written()) << "stamped once named";
    }

    // A writer killed while writing leaves nothing where the file has no name yet.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const testenv::ScopedSystemCallHook killed([](const testenv::SystemCall& call) {
            if (call.kind == testenv::SystemCall::Write) ::_exit(0);
            return 0;
        });
        write("dead.vcf", "never whole");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(entriesOf(dir.path()).empty());
}

// Codes of contents: one per content and key.
TEST(ContentCodes, AreTheKeysOwn) {
    EXPECT_EQ(files::temporaryKey().code("a card"), files::temporaryKey().code("a card"));
    EXPECT_NE(files::temporaryKey().code("a card"), files::temporaryKey().code("a card "));
    const files::CodeKey otherUsers(std::array<std::byte, files::CodeKey::kBytes>{std::byte{7}});
    EXPECT_NE(otherUsers.code("a card"), files::temporaryKey().code("a card"));
}

}  // namespace
