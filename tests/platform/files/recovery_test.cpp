// What a killed writer leaves is put right by the next holder of its lock: its own temporaries go,
// the file its save displaced goes, and another program's file that a swap parked under a
// temporary's name goes back to where its contact is, or is set aside, named, when a newer file
// has the name: arrival decides which is newer. Names found in the folder are input: only a
// temporary this user's program provably wrote is acted on. Each state a kill can leave is made
// here with the real calls, the kill standing in as a temporary let go without its clean-up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "files/temporary_names.hpp"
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

// Only what a key of this user's proves is acted on: an unswapped temporary whose contents have
// the code its name carries, an armed one whose name carries the key's tag. Every other entry
// named like a temporary is left as it is and named, whatever it holds, whoever wrote it.
TEST_F(Recovery, ActsOnlyOnTemporariesItProvablyWroteAndNamesTheRest) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::Temporary t = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "dead.vcf", "left behind", 0600);
        ::_exit(0);  // dies holding it: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    const files::CodeKey& key = files::temporaryKey();
    const files::Temporary other = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "registry.reg", "held", 0600);
    std::ofstream(dir / "card.vcf") << "their contact";
    const std::string random = names::code(42, names::kRandomLength);
    const auto unswapped = [&](const std::string& stem, const std::string& contents) {
        return names::unswapped(stem, random, key.code(contents));
    };
    // A name of the right shape whose record says the file it holds is the contact's save, which a
    // program without the key can only guess the tag of.
    std::string forged = names::withSwapRecord(key, unswapped("card.vcf", "x"),
                                               {files::temporaryKey().code("their contact"), 1, files::temporaryKey().code("their contact")});
    forged.back() = forged.back() == '0' ? '1' : '0';
    std::ofstream(dir / forged) << "planted";
    const files::CodeKey otherUsers(std::array<std::byte, files::CodeKey::kBytes>{std::byte{7}});
    std::ofstream(dir / names::unswapped("other.vcf", random, otherUsers.code("another user's"))) << "another user's";
    // The name of a writer's own temporary, moved over another program's file: the name proves
    // nothing of what it holds now.
    std::ofstream(dir / unswapped("replayed.vcf", "what the writer wrote")) << "their edit";
    // A writer of an older version of this program, whose tags were made otherwise.
    std::ofstream(dir / (".old.vcf.tmp-" + random + names::code(99, names::kCodeLength))) << "an older writer's";
    fs::create_directory(dir / unswapped("dir.vcf", ""));
    fs::create_symlink(dir / "card.vcf", dir / unswapped("link.vcf", "their contact"));
    // Names of other shapes are no temporary's at all.
    std::ofstream(dir / ".card.vcf.tmp-0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b") << "a name temporaries once had";
    std::ofstream(dir / ".card.vcf.tmp-0123456789ab") << "another name temporaries once had";
    // Another user's file holding the writer's own contents (a copy, or a file given away) is the
    // writer's contents all the same: content decides, not the owner.
    const std::string chowned = unswapped("chowned.vcf", "the writer's contents");
    std::ofstream(dir / chowned) << "the writer's contents";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / chowned).c_str(), 65534, 65534), 0);
    }
    // Named before its first write, where no unnamed file can be made, and its writer killed
    // between the two: it holds nothing, anyone's edit least of all.
    const std::string neverWritten = unswapped("never-written.vcf", "what the writer meant to write");
    std::ofstream(dir / neverWritten).flush();
    const std::vector<std::string> before = entriesOf(dir.path());

    const files::Recovery recovered = recover();
    EXPECT_EQ(recovered.removed, 3u);
    EXPECT_TRUE(recovered.putBack.empty());
    EXPECT_TRUE(recovered.notPutBack.empty());
    std::vector<std::string> expected;
    for (const std::string& name : before) {
        if (!name.starts_with(".dead.vcf.tmp-") && name != chowned && name != neverWritten) expected.push_back(name);
    }
    EXPECT_EQ(entriesOf(dir.path()), expected);
    EXPECT_EQ(text("card.vcf"), "their contact");
    EXPECT_TRUE(fs::exists(dir / other.name())) << "a target the caller does not want is not its to touch";

    std::vector<std::string> unproven;
    for (const files::Recovery::Unproven& u : recovered.unproven) {
        unproven.push_back(u.name);
        EXPECT_NE(u.reason.find("not proven its own"), std::string::npos) << u.reason;
    }
    std::sort(unproven.begin(), unproven.end());
    std::vector<std::string> named;
    for (const std::string& name : expected) {
        if (files::parseTemporaryName(name) && isCard(files::parseTemporaryName(name)->stem)) named.push_back(name);
    }
    EXPECT_EQ(unproven, named) << "each look-alike named, and only those";
    EXPECT_EQ(named.size(), 6u);
    const auto reasonOf = [&](const std::string& prefix) {
        for (const files::Recovery::Unproven& u : recovered.unproven) {
            if (u.name.starts_with(prefix)) return u.reason;
        }
        return std::string();
    };
    EXPECT_NE(reasonOf(".link.vcf.").find("symbolic link"), std::string::npos) << "never followed";
    EXPECT_NE(reasonOf(".dir.vcf.").find("not a regular file"), std::string::npos);
    EXPECT_NE(reasonOf(".replayed.vcf.").find("its contents are not those its name was made for"), std::string::npos);
    EXPECT_NE(reasonOf(forged).find("no key of this user's made its name"), std::string::npos);

    const files::Recovery again = recover();
    EXPECT_EQ(again.removed, 0u);
    EXPECT_EQ(again.unproven.size(), named.size()) << "named again by each recovery, as long as they are there";
}

// Whatever becomes of the user's key (a new data folder, another program folder), the key the
// folder keeps proves what a killed writer left with it: its own contents go, and another
// program's parked file goes back. Without it, nothing is acted on, and all is named.
TEST_F(Recovery, TheFoldersOwnKeyProvesWhatItsWriterLeft) {
    const fs::path lockFile = dir / ".lock";
    const int lockFd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lockFd, 0);
    files::setTemporaryKeyFolder(dir / "first data folder");
    const files::CodeKey folderKey = files::BookKeys::read(dirFd, dir.path(), lockFd, ".lock").ownKey();
    ::close(lockFd);
    std::ofstream(dir / "card.vcf") << "basis";
    files::Temporary unswapped = files::writeTemporary(folderKey, dirFd, dir.path(), "new.vcf", "never placed", 0600);
    files::Temporary save = files::writeTemporary(folderKey, dirFd, dir.path(), "card.vcf", "ours", 0600);
    theyWrite("card.vcf", "theirs");
    ASSERT_EQ(files::exchange(save, folderKey.code("basis")), files::Exchanged::Swapped);
    unswapped.release();
    save.release();  // killed
    files::setTemporaryKeyFolder(dir / "second data folder");
    files::temporaryKey();  // a new key, made by the next save

    const auto recoverWith = [&](bool records) {
        files::Listing listing;
        EXPECT_EQ(files::listDirectory(dirFd, listing), 0);
        files::RecoveryRules rules{isCard, {}};
        if (records) {
            const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
            rules.keys = files::BookKeys::read(dirFd, dir.path(), fd, ".lock").keys();
            ::close(fd);
        }
        return files::recoverStaleTemporaries(dirFd, listing, rules);
    };
    const files::Recovery without = recoverWith(false);
    EXPECT_EQ(without.unproven.size(), 2u);
    EXPECT_EQ(without.removed, 0u);
    EXPECT_EQ(text("card.vcf"), "ours");

    const files::Recovery with = recoverWith(true);
    EXPECT_TRUE(with.unproven.empty());
    EXPECT_EQ(with.removed, 1u);
    EXPECT_EQ(with.putBack, std::vector<std::string>{"card.vcf"});
    EXPECT_EQ(text("card.vcf"), "theirs");
    EXPECT_EQ(named(".card.vcf."), std::vector<std::string>{});
    EXPECT_EQ(named(".new.vcf."), std::vector<std::string>{});
    files::setTemporaryKeyFolder({});
}

// An entry of any kind that a swap displaced and a kill left parked goes back to its name, never
// opened or followed; and so does another user's file: its owner does not strand it.
TEST_F(Recovery, AParkedEntryOfAnyKindOrOwnerGoesBack) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> isIt;
    };
    const std::vector<Case> cases = {
        {"another user's file",
         [](const fs::path& p) {
             std::ofstream(p) << "theirs";
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
             }
         },
         [](const fs::path& p) { return testenv::fileText(p) == "theirs"; }},
        {"a symbolic link", [&](const fs::path& p) { fs::create_symlink(dir / "elsewhere", p); },
         [&](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == dir / "elsewhere"; }},
        {"a folder",
         [](const fs::path& p) {
             fs::create_directory(p);
             std::ofstream(p / "inside") << "kept";
         },
         [](const fs::path& p) { return fs::is_directory(p) && testenv::fileText(p / "inside") == "kept"; }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
    };
    std::ofstream(dir / "elsewhere") << "not to be touched";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "card.vcf");
        std::ofstream(dir / "card.vcf") << "basis";
        files::Temporary save = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "card.vcf", "ours", 0600);
        fs::remove(dir / "card.vcf");
        c.make(dir / "card.vcf");  // another program's, just before the swap
        ASSERT_EQ(files::exchange(save, files::temporaryKey().code("basis")), files::Exchanged::Swapped);
        save.release();  // killed

        const files::Recovery recovered = recover();
        EXPECT_EQ(recovered.putBack, std::vector<std::string>{"card.vcf"});
        EXPECT_TRUE(recovered.notPutBack.empty()) << recovered.notPutBack[0].reason;
        EXPECT_TRUE(recovered.unproven.empty());
        EXPECT_TRUE(c.isIt(dir / "card.vcf"));
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"card.vcf", "elsewhere"}));
        EXPECT_EQ(text("elsewhere"), "not to be touched");
    }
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
        bool putBack;
        const char* setAside;  // what the reason says, or null when nothing is set aside
        std::string keptText = "theirs";  // what the file set aside holds
    };
    const std::uint64_t basis = files::temporaryKey().code("basis");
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
             files::prepareToPutBack(save, files::temporaryKey().code("theirs"));
         },
         {}, none, "theirs", 0, true, nullptr},
        {"killed after the swap back, a third program's file having come in between",
         [&](files::Temporary& save) {
             theirsBeforeTheSwap(save);
             files::prepareToPutBack(save, files::temporaryKey().code("theirs"));
             theyWrite("card.vcf", "third");
             swap(save);  // the swap back: the third program's file comes out, theirs goes back
         },
         {}, none, "third", 0, true, "superseded", "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : entriesOf(dir.path())) fs::remove(dir / name);
        std::ofstream(dir / "card.vcf") << "basis";
        files::Temporary save = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "card.vcf", "ours", 0600);
        c.killed(save);
        save.release();
        if (c.meanwhile) c.meanwhile();

        files::Recovery recovered;
        {
            const testenv::ScopedSystemCallHook hook(c.duringRecovery);
            recovered = recover();
        }
        EXPECT_EQ(text("card.vcf"), c.atTheName);
        EXPECT_EQ(recovered.removed, c.removed);
        if (c.setAside) {
            ASSERT_EQ(recovered.notPutBack.size(), 1u);
            const files::Recovery::NotPutBack& kept = recovered.notPutBack[0];
            EXPECT_EQ(kept.home, "card.vcf");
            EXPECT_NE(kept.reason.find(c.setAside), std::string::npos) << kept.reason;
            EXPECT_TRUE(kept.name.starts_with(".card.vcf.kept-")) << kept.name;
            EXPECT_EQ(text(kept.name), c.keptText);
            EXPECT_EQ(named(".card.vcf.tmp-"), std::vector<std::string>{}) << "nothing is left for the next recovery";
            EXPECT_TRUE(recover().notPutBack.empty()) << "named once";
        } else {
            EXPECT_TRUE(recovered.notPutBack.empty());
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"card.vcf"});
        }
        if (!c.setAside || c.putBack) {
            EXPECT_EQ(recovered.putBack, c.putBack ? std::vector<std::string>{"card.vcf"} : std::vector<std::string>{});
        }
    }
}

// A swap back the system refuses leaves their file parked and says so; the next recovery puts it
// back.
TEST_F(Recovery, AFileThatCannotGoBackStaysParkedForTheNextRecovery) {
    std::ofstream(dir / "card.vcf") << "basis";
    files::Temporary save = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "card.vcf", "ours", 0600);
    theyWrite("card.vcf", "theirs");
    ASSERT_EQ(files::exchange(save, files::temporaryKey().code("basis")), files::Exchanged::Swapped);
    const std::string parked = save.name();
    save.release();
    {
        const testenv::ScopedSystemCallHook refused(testenv::failingEvery(SystemCall::RenameExchange, EIO));
        const files::Recovery recovered = recover();
        ASSERT_EQ(recovered.notPutBack.size(), 1u);
        EXPECT_EQ(recovered.notPutBack[0].name, parked);
        EXPECT_NE(recovered.notPutBack[0].reason.find("Input/output error"), std::string::npos) << recovered.notPutBack[0].reason;
    }
    EXPECT_EQ(text("card.vcf"), "ours");
    const files::Recovery again = recover();
    EXPECT_EQ(again.putBack, std::vector<std::string>{"card.vcf"});
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"card.vcf"});
    EXPECT_EQ(text("card.vcf"), "theirs");
}

// What a kill leaves of a save's rename over its contact where names cannot be exchanged: the
// contact's anchor (a second, hidden name of its file, files::renameOver) goes, the contact with
// it untouched; the save never placed is the writer's own and goes too, or, where a process may
// still write it (only time tells here, and it was written just now), is kept for the next
// recovery: never put back over the contact, nor set aside for the user to look at.
TEST_F(Recovery, WhatAKilledRenameOverLeftIsTheWritersOwnAndNeverSetAside) {
    const files::CodeKey& key = files::temporaryKey();
    for (const bool leases : {true, false}) {
        SCOPED_TRACE(leases ? "the kernel tells of writers" : "only time tells of writers");
        std::ofstream(dir / "card.vcf") << "basis";
        files::Temporary save = files::writeTemporary(key, dirFd, dir.path(), "card.vcf", "ours", 0600);
        {
            const testenv::ScopedSystemCallHook noExchange(testenv::failingEvery(SystemCall::RenameExchange, EINVAL));
            ASSERT_EQ(files::exchange(save, key.code("basis")), files::Exchanged::Unsupported);  // armed all the same
        }
        const std::string anchor =
            names::withSwapRecord(key, names::unswapped("card.vcf", names::randomCode(), key.code("ours")), *save.swapRecord());
        ASSERT_EQ(::link((dir / "card.vcf").c_str(), (dir / anchor).c_str()), 0);
        const std::string ours = save.name();
        save.release();  // killed before its rename

        const testenv::ScopedSystemCallHook timeOnly([&](const SystemCall& call) {
            return !leases && call.kind == SystemCall::Control && call.command == F_SETLEASE ? EINVAL : 0;
        });
        const files::Recovery recovered = recover();
        EXPECT_EQ(text("card.vcf"), "basis");
        EXPECT_FALSE(fs::exists(dir / anchor));
        EXPECT_EQ(named(".card.vcf.kept-"), std::vector<std::string>{}) << "the writer's own save was set aside";
        EXPECT_TRUE(recovered.putBack.empty());
        EXPECT_EQ(fs::exists(dir / ours), !leases);
        if (!leases) {
            ASSERT_EQ(recovered.notPutBack.size(), 1u);
            EXPECT_EQ(recovered.notPutBack[0].name, ours);
            EXPECT_NE(recovered.notPutBack[0].reason.find("kept for the next recovery"), std::string::npos) << recovered.notPutBack[0].reason;
        } else {
            EXPECT_TRUE(recovered.notPutBack.empty());
        }
        EXPECT_TRUE(recovered.unproven.empty());
        fs::remove(dir / ours);
    }
}

// A kill right after a save's rename over a contact that another program had moved away in that instant: the
// save made the contact's old name anew beside the moved file, and the anchor still names that file. The next
// recovery takes the save back off the name, as the killed writer would have: one file for the card.
TEST_F(Recovery, AKillAfterARenameOverAContactMovedAwayLeavesNoTwin) {
    const files::CodeKey& key = files::temporaryKey();
    std::ofstream(dir / "card.vcf") << "basis";
    files::Temporary save = files::writeTemporary(key, dirFd, dir.path(), "card.vcf", "ours", 0600);
    const files::SwapRecord record{key.code("ours"), key.code("basis"), key.code("ours")};
    const std::string anchor = names::withSwapRecord(key, names::unswapped("card.vcf", names::randomCode(), record.written), record);
    ASSERT_EQ(::link((dir / "card.vcf").c_str(), (dir / anchor).c_str()), 0);
    fs::rename(dir / "card.vcf", dir / "moved-card.vcf");  // another program's move
    ASSERT_EQ(::rename(save.path().c_str(), (dir / "card.vcf").c_str()), 0);  // the save's rename; then the kill
    save.release();

    const files::Recovery recovered = recover();
    EXPECT_FALSE(fs::exists(dir / "card.vcf")) << "the save stays at the name the contact left: a twin";
    EXPECT_EQ(text("moved-card.vcf"), "basis");
    EXPECT_FALSE(fs::exists(dir / anchor));
    EXPECT_TRUE(recovered.putBack.empty());
    EXPECT_EQ(named(".card.vcf.kept-"), std::vector<std::string>{});
    EXPECT_TRUE(recovered.unproven.empty());
}

// A version set aside stays for its user to look at: no recovery acts on it, and each names it,
// so that one set aside by a run killed before it could tell of it is never left unnamed.
TEST_F(Recovery, NamesEveryVersionSetAsideEarlierAndLeavesItAsItIs) {
    const std::string aside = names::setAside("card.vcf", std::string(names::kRandomLength, 'a'));
    const std::string notACardsVersion = names::setAside("notes.txt", std::string(names::kRandomLength, 'b'));
    const std::string otherShape = names::setAside("card.vcf", "short");
    for (const std::string& name : {aside, notACardsVersion, otherShape}) std::ofstream(dir / name) << "theirs";
    for (int run = 0; run < 2; ++run) {
        const files::Recovery recovered = recover();
        EXPECT_EQ(recovered.setAsideEarlier, std::vector<std::string>{aside});
        EXPECT_TRUE(recovered.unproven.empty());
    }
    EXPECT_EQ(text(aside), "theirs");
    EXPECT_EQ(entriesOf(dir.path()).size(), 3u);
}

// Where the caller says their file belongs now: a contact another program renamed after the kill
// gets it under its new name; one whose contact is gone is set aside and named; and a target too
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
            files::Temporary save = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), target, "ours", 0600);
            theyWrite(target, "theirs");
            ASSERT_EQ(files::exchange(save, files::temporaryKey().code("basis")), files::Exchanged::Swapped);
            save.release();
            if (!c.renamedTo.empty()) fs::rename(dir / target, dir / c.renamedTo);
            std::string askedFor;
            const files::Recovery recovered = recover([&](const std::string&, const std::string& t) {
                askedFor = t;
                return c.belongsAt;
            });
            EXPECT_EQ(askedFor, c.renamedTo.empty() || target.size() < 200 ? target : std::string())
                << "the target, as far as the folder still tells it";
            if (c.belongsAt.empty()) {
                ASSERT_EQ(recovered.notPutBack.size(), 1u);
                EXPECT_NE(recovered.notPutBack[0].reason.find("whose contact is gone"), std::string::npos);
                EXPECT_EQ(text(recovered.notPutBack[0].name), "theirs");
            } else {
                EXPECT_EQ(recovered.putBack, std::vector<std::string>{c.belongsAt});
                EXPECT_EQ(text(c.belongsAt), "theirs");
                EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{c.belongsAt});
            }
        }
    }
}

}  // namespace
