// The address book is a folder other programs write too. What they write while a save is under
// way survives it; what cannot be read fails loudly; what cannot be used is named; a save that
// changes nothing writes nothing; and a search decides from its index before it reads a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "file_system_profile.hpp"
#include "files/replace.hpp"
#include "later_clock.hpp"
#include "others_edits_fixture.hpp"
#include "system_call_hook.hpp"

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

// Each case: what the save assigns, what the other program does and when, and what the file
// says afterwards.
TEST_F(OthersEdits, WhatAnotherProgramWritesWhileASaveIsUnderWaySurvivesIt) {
    // Where no lease tells whether a program is still writing a contact, its save waits until the
    // file's last change is older than the rewrite window. The store's pauses pass at once: its
    // clock moves on by them (the other program's edits are made before them, and whole).
    const testenv::LaterClock clock(0, [](const testenv::SystemCall&) { return 0; }, true);
    expectEditsSurvive({
        {"a line added by rename", "FullName", "Ours", "nickname\t{}\tphone", When::WhileTheSaveIsPending,
         {"FN:Ours", "NICKNAME:phone"}, {"FN:Stored"}},
        {"a line added in place", "FullName", "Ours", "nickname-in-place\t{}\tphone", When::WhileTheSaveIsPending,
         {"FN:Ours", "NICKNAME:phone"}, {}},
        {"a line added before the save", "FullName", "Ours", "nickname\t{}\tphone", When::AfterTheReadBeforeTheSave,
         {"FN:Ours", "NICKNAME:phone"}, {}},
        {"a property both set: the save's value wins", "FullName", "Ours", "fn\t{}\tTheirs", When::WhileTheSaveIsPending,
         {"FN:Ours"}, {"FN:Theirs"}},
        {"a property only they set stays theirs", "Email1Address", "ours@example.com", "fn\t{}\tTheirs",
         When::WhileTheSaveIsPending, {"FN:Theirs", "ours@example.com"}, {"FN:Stored"}},
        {"deleted: written anew from the save", "FullName", "Ours", "delete\t{}", When::WhileTheSaveIsPending,
         {"FN:Ours", "@example.com"}, {}},
    });
}

// Only an exchange of names closes the last instant before a save's rename: where the file system
// has none, an edit made then is what it cannot tell the program of.
TEST_F(OthersEdits, WhatAnotherProgramWritesInTheInstantBeforeTheSavesRenameSurvivesIt) {
    if (const std::string why = testenv::cannot(testenv::Ability::ExchangeNames); !why.empty()) GTEST_SKIP() << why;
    expectEditsSurvive({
        {"a line added by rename in the instant before the save's rename", "FullName", "Ours", "nickname\t{}\tphone",
         When::RightBeforeTheRename, {"FN:Ours", "NICKNAME:phone"}, {"FN:Stored"}},
        {"a line added in place in the instant before the save's rename", "FullName", "Ours",
         "nickname-in-place\t{}\tphone", When::RightBeforeTheRename, {"FN:Ours", "NICKNAME:phone"}, {}},
    });
}

TEST_F(OthersEdits, ASaveThatChangesNothingWritesNothing) {
    const fs::path file = dir.path() / stored("K");
    const Stat before = statOf(file);
    const std::string bytes = readFile(file);
    const files::SyncCounts syncs = files::syncCounts();
    for (int round = 0; round < 2; ++round) {
        ContactItem item = found("K");
        item.set("FullName", "Stored K");  // what it holds already
        item.set("User3", "K");
        item.save();
        folder->flush();
    }
    EXPECT_EQ(statOf(file).inode, before.inode);
    EXPECT_EQ(statOf(file).modified, before.modified);
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_EQ(files::syncCounts().files, syncs.files);
    EXPECT_EQ(files::syncCounts().directories, syncs.directories);

    // A change is written. Where no lease tells whether a program is still writing the file, once
    // its last change is older than the rewrite window: the store's pauses pass at once, its clock
    // moving on by them.
    {
        const testenv::LaterClock clock(0, [](const testenv::SystemCall&) { return 0; }, true);
        ContactItem item = found("K");
        item.set("FullName", "Changed");
        item.save();
        folder->flush();
    }
    EXPECT_NE(readFile(file).find("FN:Changed"), std::string::npos);
}

// A file the system cannot read fails what needed it, naming the file and the cause; the store
// never takes it for a contact that is not there.
TEST_F(OthersEdits, AFileThatCannotBeReadFailsWhatNeededIt) {
    const std::string name = stored("K");
    reopen();
    const testenv::ScopedSystemCallHook failing(testenv::failingEvery(testenv::SystemCall::Read, EIO));
    for (const auto& use : std::vector<std::function<void()>>{[&] { folder->find("[User3] = \"K\""); },
                                                             [&] { folder->count(); },
                                                             [&] { folder->item(name); }}) {
        const auto [number, text] = errorOf(use);
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find((dir.path() / name).string()), std::string::npos) << text;
        EXPECT_NE(text.find("Input/output error"), std::string::npos) << text;
    }
    EXPECT_TRUE(folder->book().skippedFiles().empty());
}

// A folder the system cannot list fails what needed the listing, naming the folder.
TEST_F(OthersEdits, AFolderThatCannotBeListedFailsWhatNeededIt) {
    stored("K");
    reopen();
    const testenv::ScopedSystemCallHook failing(testenv::failingEvery(testenv::SystemCall::ListDirectory, EIO));
    for (const auto& use : std::vector<std::function<void()>>{[&] { folder->find("[User3] = \"K\""); },
                                                             [&] { folder->count(); }, [&] { folder->folderNames(); }}) {
        const auto [number, text] = errorOf(use);
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find("Could not list \"" + dir.path().string() + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("Input/output error"), std::string::npos) << text;
    }
}

// Each unusable file is named once, however often it is met.
TEST_F(OthersEdits, AnUnusableFileIsNamedOnce) {
    writeFile(dir.path() / "broken.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut sho");
    // A transfer later: no longer a file another program cut short a moment ago.
    const testenv::LaterClock later(60'000'000'000);
    for (int i = 0; i < 3; ++i) {
        reopen();
        EXPECT_EQ(folder->count(), 0u);
        EXPECT_FALSE(folder->find("[FullName] = \"Cut sho\""));
    }
    folder->addFolder("Sub");
    ASSERT_EQ(folder->book().skippedFiles().size(), 1u);
    EXPECT_EQ(folder->book().skippedFiles()[0].path, dir.path() / "broken.vcf");
    EXPECT_NE(folder->book().skippedFiles()[0].reason.find("END:VCARD"), std::string::npos);
}

// Every save that could not be stored is named, by its contact and its file: here three contacts
// another program holds open for writing through the save's last look. Their files keep what they
// held, and nothing is left under a hidden name.
TEST_F(OthersEdits, EveryContactHeldOpenAtTheLastLookIsNamed) {
    if (const std::string why = testenv::cannot(testenv::Ability::Leases); !why.empty()) GTEST_SKIP() << why;
    std::vector<std::string> names;
    for (const char* key : {"A", "B", "C"}) names.push_back(stored(key));
    std::vector<int> held;
    for (const std::string& name : names) held.push_back(::open((dir.path() / name).c_str(), O_WRONLY | O_CLOEXEC));
    {
        const testenv::LaterClock waitsPassAtOnce(0, [](const testenv::SystemCall&) { return 0; }, true);
        for (const char* key : {"A", "B", "C"}) {
            ContactItem item = found(key);
            item.set("Email1Address", "new@example.com");
            item.save();
        }
        const auto [number, text] = errorOf([&] { folder->flush(); });
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find("holds it open for writing"), std::string::npos) << text;
    }
    for (const int fd : held) ::close(fd);
    const std::vector<std::string>& notices = folder->book().notices();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string key(1, char('A' + i));
        const std::string named = "The contact \"Stored " + key + "\" saved to \"" + (dir.path() / names[i]).string() + "\" was not stored";
        EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [&](const std::string& n) { return n.starts_with(named); }), 1)
            << named;
        EXPECT_NE(readFile(dir.path() / names[i]).find(key + "@example.com"), std::string::npos);
    }
    EXPECT_EQ(leftBehind(), std::vector<std::string>{});
}

// The index answers which files match; a match is read only when something of it beyond its
// file name is asked for, so a search that passes over contacts by name (as the transfer passes
// over those it saved itself) reads none of them.
TEST_F(OthersEdits, ASearchReadsOnlyTheMatchesItUses) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        ContactItem item = folder->addItem();
        item.set("User3", "Shared");
        item.set("FullName", "Number " + std::to_string(i));
        item.save();
        names.push_back(item.fileName());
    }
    folder->flush();
    int reads = 0;
    const testenv::ScopedSystemCallHook counting([&](const testenv::SystemCall& call) {
        if (call.kind == testenv::SystemCall::Open && std::string_view(call.name).ends_with(".vcf")) ++reads;
        return 0;
    });
    std::vector<std::string> seen;
    for (auto item = folder->find("[User3] = \"Shared\""); item; item = folder->find("[User3] = \"Shared\"", item->fileName())) {
        seen.push_back(item->fileName());
    }
    EXPECT_EQ(seen, names);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(found("Shared").get("FullName"), "Number 0");
    EXPECT_EQ(reads, 1);

    // A file changed behind the index's back is read at the search, and searched as it is now.
    ASSERT_EQ(peer.ask("fn\t" + (dir.path() / names[0]).string() + "\tRenamed"), "ok");
    EXPECT_EQ(found("Shared").get("FullName"), "Renamed");
}

// A transfer over contacts that did not change reads each contact file once: the card the
// folder's first read found is what every search of it hands over (a second card of the company
// file that finds the same contact as its duplicate included), and a save that changes nothing
// writes nothing.
TEST_F(OthersEdits, AnUnchangedContactIsReadOncePerTransfer) {
    std::vector<std::string> keys;
    for (int i = 0; i < 5; ++i) {
        keys.push_back("K" + std::to_string(i));
        stored(keys.back());
    }
    std::map<std::string, int> opens;
    int writes = 0;
    {
        // A transfer later, which opens the book then: the files are as old as a re-run finds them.
        const testenv::LaterClock later(60'000'000'000, [&](const testenv::SystemCall& call) {
            if (call.kind == testenv::SystemCall::Open && std::string_view(call.name).ends_with(".vcf")) ++opens[call.name];
            if (call.kind == testenv::SystemCall::Write || call.kind == testenv::SystemCall::Rename) ++writes;
            return 0;
        });
        reopen();
        for (int card = 0; card < 2; ++card) {
            for (const std::string& key : keys) {
                ContactItem item = found(key);
                EXPECT_EQ(item.get("User3"), key);
                item.set("FullName", item.get("FullName"));  // mapped again, as a transfer maps its card
                item.save();
            }
        }
        folder->flush();
    }
    EXPECT_EQ(opens.size(), keys.size());
    for (const auto& [file, n] : opens) EXPECT_EQ(n, 1) << file;
    EXPECT_EQ(writes, 0);
}

// The index keeps a card just as the store writes a new one by its values alone, and renders its
// lines and text again when a search hands it over; any other card it keeps whole. Either way the
// item a search hands over without a read is the item a fresh read of the file makes
// (Folder::item): the same values and UID, and a save of it writes the same bytes.
TEST_F(OthersEdits, ACardTheIndexHandsOverIsTheCardAFreshReadFinds) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> values;  // stored by the store
        std::string text;                                         // else written so by another program
    };
    const std::vector<Case> cases = {
        {"written by the store", {{"FullName", "Ann Lee"}, {"Email1Address", "ann@example.com"}}, ""},
        {"written by the store, values with exact copies",
         {{"FullName", "Ünal Çelik"},
          {"Body", "one\nbare line feed\r\nand a line long enough to be folded at seventy-five octets, twice over, "
                   "and then some more"},
          {"Categories", "Red,Blue"},
          {"BusinessTelephoneNumber", " 555 "},
          {"User4", std::string("tab\tand \x01 control")},
          {"SelectedMailingAddress", "2"}},
         ""},
        {"line feeds, small letters, a folded line and lines not understood",
         {},
         "BEGIN:VCARD\nversion:3.0\nuid:other-1\nfn:Folded\n  Name\nX-PHONE-APP:kept\nitem1.EMAIL:grouped@example.com\n"
         "X-TESSALINE-USER3:{key}\nEND:VCARD\n"},
        {"a stale second exact copy", {},
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other-2\r\nFN:Twice\r\nX-TESSALINE-USER3:{key}\r\n"
         "X-TESSALINE-USER3:stale\r\nEND:VCARD\r\n"},
        {"a byte order mark, version 4.0 and no UID", {},
         "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:No UID\r\nX-TESSALINE-USER3:{key}\r\nEND:VCARD\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "C" + std::to_string(++n);
        std::string name;
        if (c.text.empty()) {
            ContactItem item = folder->addItem();
            for (const auto& [property, value] : c.values) item.set(property, value);
            item.set("User3", key);
            item.save();
            name = item.fileName();
            folder->flush();
        } else {
            std::string text = c.text;
            text.replace(text.find("{key}"), 5, key);
            name = "other-" + key + ".vcf";
            writeFile(dir.path() / name, text);
        }
        const std::string original = readFile(dir.path() / name);
        // The file after a save of the item as it is (which writes only what the store would write
        // otherwise), and after one that sets a property.
        const auto savedWith = [&](ContactItem& item) {
            std::vector<std::string> texts;
            for (const bool set : {false, true}) {
                if (set) item.set("Email1Address", "changed@example.com");
                item.save();
                folder->flush();
                texts.push_back(readFile(dir.path() / name));
            }
            return texts;
        };
        std::vector<std::string> fromIndex;
        {
            int opens = 0;
            // A transfer later, which opens the book then: the file is as old as a re-run finds it,
            // so its stamp vouches for it. The store's pauses pass at once: its clock moves on by them.
            const testenv::LaterClock later(60'000'000'000, [&](const testenv::SystemCall& call) {
                if (call.kind == testenv::SystemCall::Open && std::string_view(call.name) == name) ++opens;
                return 0;
            }, true);
            reopen();
            ContactItem handedOver = found(key);
            EXPECT_EQ(opens, 1) << "read once, by the folder's first read";
            const ContactItem read = folder->item(name);
            EXPECT_EQ(handedOver.values(), read.values());
            EXPECT_EQ(handedOver.uid(), read.uid());
            fromIndex = savedWith(handedOver);
        }
        writeFile(dir.path() / name, original);
        {
            // The store's pauses pass at once: its clock moves on by them.
            const testenv::LaterClock clock(0, [](const testenv::SystemCall&) { return 0; }, true);
            reopen();
            ContactItem read = folder->item(name);
            EXPECT_EQ(savedWith(read), fromIndex);
        }
    }
}

}  // namespace
}  // namespace contactstore::test
