// What a killed writer leaves is put right by the next holder of its lock: its own temporaries go,
// the file its save displaced goes, and another program's file that a swap parked under a
// temporary's name goes back to where its contact is, or is kept aside, named, when a newer file
// has the name: arrival decides which is newer. Names found in the folder are input: only a
// temporary this user's program provably wrote is acted on. Each state a kill can leave is made
// here with the real calls, the kill standing in as a temporary let go without its clean-up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/listing.hpp"
#include "files/recovery.hpp"
#include "files/replace.hpp"
#include "files/temporary_key.hpp"
#include "system_call_hook.hpp"
#include "temporary_names.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::entriesOf;
using testenv::SystemCall;
namespace names = files::names;

bool isCard(std::string_view target) { return target.ends_with(".vcf"); }

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }

    // Another program's write of `text` to `name`: a file written beside it and renamed over it.
    void theyWrite(const std::string& name, const std::string& text) {
        std::ofstream(dir / ".their-editor") << text;
        fs::rename(dir / ".their-editor", dir / name);
    }
    std::string text(const std::string& name) { return testenv::fileText(dir / name); }
    files::Recovery recover(std::function<std::string(const std::string&, const std::string&)> belongsAt = {}) {
        files::Listing listing;
        EXPECT_EQ(files::listDirectory(dirFd, listing), 0);
        return files::recoverStaleTemporaries(dirFd, listing, {isCard, std::move(belongsAt)});
    }
    // The entries whose names begin with `prefix`.
    std::vector<std::string> named(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& name : entriesOf(dir.path())) {
            if (name.starts_with(prefix)) out.push_back(name);
        }
        return out;
    }

    testenv::TempDir dir;
    int dirFd = -1;
};

// Only a regular file of this user's whose name carries this user's tag is a temporary of its
// own: a look-alike another program or user put there is left as it is, whatever it holds.
TEST_F(Recovery, ActsOnlyOnTemporariesItProvablyWrote) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::Temporary t = files::writeTemporary(dirFd, dir.path(), "dead.vcf", "left behind", 0600);
        ::_exit(0);  // dies holding it: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    const files::CodeKey& key = files::temporaryKey();
    const files::Temporary other = files::writeTemporary(dirFd, dir.path(), "registry.reg", "held", 0600);
    std::ofstream(dir / "card.vcf") << "their contact";
    const std::string random = names::code(42, names::kRandomLength);
    // A name of the right shape whose record says the file it holds is the contact's save, which a
    // program without the key can only guess the tag of.
    std::string forged = names::withSwapRecord(key, names::unswapped(key, "card.vcf", random),
                                               {files::contentCode("their contact"), 1, files::contentCode("their contact")});
    forged.back() = forged.back() == '0' ? '1' : '0';
    std::ofstream(dir / forged) << "planted";
    const files::CodeKey otherUsers(std::array<std::byte, files::CodeKey::kBytes>{std::byte{7}});
    std::ofstream(dir / names::unswapped(otherUsers, "card.vcf", random)) << "another user's";
    std::ofstream(dir / ".card.vcf.tmp-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b") << "a name temporaries once had";
    std::ofstream(dir / ".card.vcf.tmp-0123456789ab") << "another name temporaries once had";
    fs::create_directory(dir / names::unswapped(key, "dir.vcf", random));
    fs::create_symlink(dir / "card.vcf", dir / names::unswapped(key, "link.vcf", random));
    const std::string notMine = names::unswapped(key, "chowned.vcf", random);
    std::ofstream(dir / notMine) << "someone else's file";
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / notMine).c_str(), 65534, 65534), 0);
    }
    const std::vector<std::string> before = entriesOf(dir.path());

    const files::Recovery recovered = recover();
    EXPECT_EQ(recovered.removed, root ? 1u : 2u);
    EXPECT_TRUE(recovered.restored.empty());
    EXPECT_TRUE(recovered.keptAside.empty());
    std::vector<std::string> expected;
    for (const std::string& name : before) {
        if (!name.starts_with(".dead.vcf.tmp-") && (root || name != notMine)) expected.push_back(name);
    }
    EXPECT_EQ(entriesOf(dir.path()), expected);
    EXPECT_EQ(text("card.vcf"), "their contact");
    EXPECT_TRUE(fs::exists(dir / other.name())) << "a target the caller does not want is not its to touch";
    EXPECT_EQ(recover().removed, 0u);
}

// Each case: a save of "card.vcf" built on "basis", killed at one point of its swap (what
// `killed` does, with the real calls), perhaps followed by what others did meanwhile; then what
// the recovery did and what the folder holds.
TEST_F(Recovery, PutsBackWhatAKilledSwapParkedAndLetsArrivalDecideWhichVersionKeepsTheName) {
    struct Case {
        const char* name;
        std::function<void(files::Temporary& save)> killed;
        std::function<void()> meanwhile;  // before the recovery
        testenv::SystemCallHook duringRecovery;
        std::string atTheName;  // what "card.vcf" holds afterwards ("" for nothing)
        std::size_t removed;
        bool restored;
        const char* keptAside;  // what the reason says, or null when nothing is kept
        std::string keptText = "theirs";  // what the file kept aside holds
    };
    const std::uint64_t basis = files::contentCode("basis");
    const auto swap = [&](files::Temporary& save) { ASSERT_EQ(files::exchange(save, basis), files::Exchanged::Swapped); };
    const auto theirsBeforeTheSwap = [&](files::Temporary& save) {
        theyWrite("card.vcf", "theirs");
        swap(save);
    };
    const auto backdated = [&](const std::string& name, std::chrono::hours by) {
        fs::last_write_time(dir / name, fs::last_write_time(dir / name) + by);
    };
    const testenv::SystemCallHook none = [](const SystemCall&) { return 0; };
    const std::vector<Case> cases = {
        {"before the swap",
         [&](files::Temporary& save) {
             const testenv::ScopedSystemCallHook swapFails(testenv::failingEvery(SystemCall::RenameExchange, EIO));
             EXPECT_THROW(files::exchange(save, basis), files::IoError);
         },
         {}, none, "basis", 1, false, nullptr},
        {"after the swap displaced the basis", swap, {}, none, "ours", 1, false, nullptr},
        {"after the swap displaced their file", theirsBeforeTheSwap, {}, none, "theirs", 0, true, nullptr},
        {"after the swap displaced their file, the name removed since", theirsBeforeTheSwap,
         [&] { fs::remove(dir / "card.vcf"); }, none, "theirs", 0, true, nullptr},
        {"after the swap displaced their file, a newer one at the name since", theirsBeforeTheSwap,
         [&] { theyWrite("card.vcf", "newer"); }, none, "newer", 0, false, "superseded"},
        {"a newer one restored from a backup, with the old time it had", theirsBeforeTheSwap,
         [&] {
             theyWrite("card.vcf", "restored");
             backdated("card.vcf", -std::chrono::hours(24 * 30));
         },
         none, "restored", 0, false, "superseded"},
        {"their parked file stamped in the future, a real edit at the name since",
         [&](files::Temporary& save) {
             theyWrite("card.vcf", "theirs");
             backdated("card.vcf", std::chrono::hours(24));
             swap(save);
         },
         [&] { theyWrite("card.vcf", "newer"); }, none, "newer", 0, false, "superseded"},
        {"a newer one arriving as it is put back", theirsBeforeTheSwap, {},
         [&, written = false](const SystemCall& call) mutable {
             if (call.kind == SystemCall::RenameExchange && !written) {
                 written = true;
                 theyWrite("card.vcf", "newer");
             }
             return 0;
         },
         "newer", 0, false, "superseded"},
        {"killed once ready to put their file back", [&](files::Temporary& save) {
             theirsBeforeTheSwap(save);
             files::prepareToPutBack(save, files::contentCode("theirs"));
         },
         {}, none, "theirs", 0, true, nullptr},
        {"killed after the swap back, a third program's file having come in between",
         [&](files::Temporary& save) {
             theirsBeforeTheSwap(save);
             files::prepareToPutBack(save, files::contentCode("theirs"));
             theyWrite("card.vcf", "third");
             swap(save);  // the swap back: the third program's file comes out, theirs goes back
         },
         {}, none, "third", 0, true, "superseded", "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : entriesOf(dir.path())) fs::remove(dir / name);
        std::ofstream(dir / "card.vcf") << "basis";
        files::Temporary save = files::writeTemporary(dirFd, dir.path(), "card.vcf", "ours", 0600);
        c.killed(save);
        save.keep();
        if (c.meanwhile) c.meanwhile();

        files::Recovery recovered;
        {
            const testenv::ScopedSystemCallHook hook(c.duringRecovery);
            recovered = recover();
        }
        EXPECT_EQ(text("card.vcf"), c.atTheName);
        EXPECT_EQ(recovered.removed, c.removed);
        if (c.keptAside) {
            ASSERT_EQ(recovered.keptAside.size(), 1u);
            const files::Recovery::KeptAside& kept = recovered.keptAside[0];
            EXPECT_EQ(kept.target, "card.vcf");
            EXPECT_NE(kept.reason.find(c.keptAside), std::string::npos) << kept.reason;
            EXPECT_TRUE(kept.name.starts_with(".card.vcf.kept-")) << kept.name;
            EXPECT_EQ(text(kept.name), c.keptText);
            EXPECT_EQ(named(".card.vcf.tmp-"), std::vector<std::string>{}) << "nothing is left for the next recovery";
            EXPECT_TRUE(recover().keptAside.empty()) << "named once";
        } else {
            EXPECT_TRUE(recovered.keptAside.empty());
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"card.vcf"});
        }
        if (!c.keptAside || c.restored) {
            EXPECT_EQ(recovered.restored, c.restored ? std::vector<std::string>{"card.vcf"} : std::vector<std::string>{});
        }
    }
}

// A swap back the system refuses leaves their file parked and says so; the next recovery puts it
// back.
TEST_F(Recovery, AFileThatCannotGoBackStaysParkedForTheNextRecovery) {
    std::ofstream(dir / "card.vcf") << "basis";
    files::Temporary save = files::writeTemporary(dirFd, dir.path(), "card.vcf", "ours", 0600);
    theyWrite("card.vcf", "theirs");
    ASSERT_EQ(files::exchange(save, files::contentCode("basis")), files::Exchanged::Swapped);
    const std::string parked = save.name();
    save.keep();
    {
        const testenv::ScopedSystemCallHook refused(testenv::failingEvery(SystemCall::RenameExchange, EIO));
        const files::Recovery recovered = recover();
        ASSERT_EQ(recovered.keptAside.size(), 1u);
        EXPECT_EQ(recovered.keptAside[0].name, parked);
        EXPECT_NE(recovered.keptAside[0].reason.find("Input/output error"), std::string::npos) << recovered.keptAside[0].reason;
    }
    EXPECT_EQ(text("card.vcf"), "ours");
    const files::Recovery again = recover();
    EXPECT_EQ(again.restored, std::vector<std::string>{"card.vcf"});
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"card.vcf"});
    EXPECT_EQ(text("card.vcf"), "theirs");
}

// Where the caller says their file belongs now: a contact another program renamed after the kill
// gets it under its new name; one whose contact is gone is kept aside and named; and a target too
// long to be spelt out in its temporaries' names is found all the same.
TEST_F(Recovery, AParkedFileGoesWhereItsContactIsNow) {
    const std::string longName = std::string(240, 'l') + ".vcf";
    for (const std::string& target : {std::string("card.vcf"), longName}) {
        SCOPED_TRACE(target.size());
        struct Case {
            const char* name;
            std::string belongsAt;  // "" : nowhere
            std::string renamedTo;  // where the killed save went meanwhile ("" : it stayed)
        };
        for (const Case& c : {Case{"renamed since", "renamed.vcf", "renamed.vcf"}, Case{"at its name", target, ""},
                              Case{"gone", "", "elsewhere.vcf"}}) {
            SCOPED_TRACE(c.name);
            for (const std::string& name : entriesOf(dir.path())) fs::remove(dir / name);
            std::ofstream(dir / target) << "basis";
            files::Temporary save = files::writeTemporary(dirFd, dir.path(), target, "ours", 0600);
            theyWrite(target, "theirs");
            ASSERT_EQ(files::exchange(save, files::contentCode("basis")), files::Exchanged::Swapped);
            save.keep();
            if (!c.renamedTo.empty()) fs::rename(dir / target, dir / c.renamedTo);
            std::string askedFor;
            const files::Recovery recovered = recover([&](const std::string&, const std::string& t) {
                askedFor = t;
                return c.belongsAt;
            });
            EXPECT_EQ(askedFor, c.renamedTo.empty() || target.size() < 200 ? target : std::string())
                << "the target, as far as the folder still tells it";
            if (c.belongsAt.empty()) {
                ASSERT_EQ(recovered.keptAside.size(), 1u);
                EXPECT_NE(recovered.keptAside[0].reason.find("whose contact is gone"), std::string::npos);
                EXPECT_EQ(text(recovered.keptAside[0].name), "theirs");
            } else {
                EXPECT_EQ(recovered.restored, std::vector<std::string>{c.belongsAt});
                EXPECT_EQ(text(c.belongsAt), "theirs");
                EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{c.belongsAt});
            }
        }
    }
}

}  // namespace
