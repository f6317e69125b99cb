// A contact another program moves to another name in the instant before its save's rename (a sync
// tool, a file manager) keeps that name, and the save goes to it there: its card never gets a second
// file, whether the file system can exchange two names in one step (the exchange finds the name
// gone) or not (the save's rename makes the name anew, and the save is taken back off it). One
// deleted in that instant is written anew from the save, as where names can be exchanged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system_profile.hpp"
#include "later_clock.hpp"
#include "others_edits_fixture.hpp"
#include "system_call_hook.hpp"

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

TEST_F(OthersEdits, AContactMovedInTheInstantBeforeItsSavesRenameKeepsOneFile) {
    // The call that puts a save in place: an exchange of names where the file system has one, else
    // the rename over the contact (the exchange such a file system refuses comes before its last look).
    const auto putInPlace = testenv::cannot(testenv::Ability::ExchangeNames).empty() ? testenv::SystemCall::RenameExchange
                                                                                      : testenv::SystemCall::Rename;
    struct Case {
        const char* name;
        const char* prefix;
        int contacts;
        int actedAt;  // the save's rename the other program acts before, counted from 1
        const char* request;
    };
    for (const Case& c : {Case{"moved at the first rename", "first", 1, 1, "move"},
                          Case{"moved at the hundredth rename", "hundredth", 100, 100, "move"},
                          Case{"deleted at a rename", "deleted", 3, 2, "delete"}}) {
        SCOPED_TRACE(c.name);
        const bool moves = std::string(c.request) == "move";
        std::vector<std::string> files;
        for (int i = 0; i < c.contacts; ++i) files.push_back(stored(c.prefix + std::to_string(i)));
        std::vector<ContactItem> items;
        for (int i = 0; i < c.contacts; ++i) {
            items.push_back(found(c.prefix + std::to_string(i)));
            items.back().set("FullName", "Ours " + std::to_string(i));
            items.back().save();
        }
        int renames = 0;
        std::string acted;  // the entry name the other program acted on
        {
            const testenv::ScopedSystemCallHook other([&](const testenv::SystemCall& call) {
                if (call.kind != putInPlace || call.name[0] != '.' || call.to[0] == '.' || ++renames != c.actedAt) return 0;
                acted = call.to;
                EXPECT_EQ(peer.ask(std::string(c.request) + "\t" + (dir.path() / acted).string()), "ok");
                return 0;
            });
            folder->flush();
        }
        ASSERT_FALSE(acted.empty()) << "no save's rename met the other program (" << renames << " renames)";
        items.clear();
        const std::string now = moves ? "moved-" + acted : acted;
        EXPECT_EQ(fs::exists(dir.path() / acted), !moves) << "the save made the name the contact left anew";
        const std::string text = readFile(dir.path() / now);
        const int i = static_cast<int>(std::find(files.begin(), files.end(), acted) - files.begin());
        EXPECT_NE(text.find("FN:Ours " + std::to_string(i) + "\r\n"), std::string::npos) << "the save did not follow it:\n" << text;
        for (const auto& [uid, named] : filesByUid(dir.path())) EXPECT_EQ(named.size(), 1u) << "UID " << uid << " in " << ::testing::PrintToString(named);
        std::optional<ContactItem> again = folder->find("[User3] = \"" + std::string(c.prefix) + std::to_string(i) + "\"");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->fileName(), now);
    }
}

// Where the save cannot be taken back off the name a moved contact left (the system refuses that rename), it is not
// stored as the card's: the flush fails, saying so, and the next transfer takes it back off the name. Never a twin.
TEST_F(OthersEdits, ASaveThatCannotBeTakenBackOffTheNameAMovedContactLeftFailsAndGoesNextTime) {
    const testenv::FileSystemProfile noExchange("nfs4");
    reopen();  // on that file system from the book's opening
    const std::string name = stored("M");
    const testenv::LaterClock waitsPass(0, [](const testenv::SystemCall&) { return 0; }, true);
    bool moved = false;
    bool refused = false;
    {
        ContactItem item = found("M");
        item.set("FullName", "Ours");
        item.save();
        const testenv::ScopedSystemCallHook other([&](const testenv::SystemCall& call) {
            if (call.kind != testenv::SystemCall::Rename) return 0;
            if (!moved && call.name[0] == '.' && call.to == name) {
                moved = true;
                EXPECT_EQ(peer.ask("move\t" + (dir.path() / name).string()), "ok");
            } else if (moved && !refused && call.name == name && call.to[0] == '.') {
                refused = true;
                return EIO;
            }
            return 0;
        });
        const auto [number, text] = errorOf([&] { folder->flush(); });
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find("could not be taken back off the name"), std::string::npos) << text;
    }
    ASSERT_TRUE(refused) << "the save was never taken back";
    reopen();  // the next transfer, whose recovery finds what the failed one left
    EXPECT_FALSE(fs::exists(dir.path() / name)) << "the save stays at the name the contact left";
    EXPECT_NE(readFile(dir.path() / ("moved-" + name)).find("FN:Stored M"), std::string::npos);
    for (const auto& [uid, named] : filesByUid(dir.path())) EXPECT_EQ(named.size(), 1u) << "UID " << uid << " in " << ::testing::PrintToString(named);
}

}  // namespace
}  // namespace contactstore::test

namespace contactstore::test {
namespace {

// Where a program holds a contact open, NFS and FUSE clients keep its file for it under a hidden name of their own
// (".nfs…", ".fuse_hidden…") when a rename takes its name: the file has another name then, but no contact moved. The
// save stays in place, whole (with what another program wrote before the save read it), and nothing is said of a move.
TEST_F(OthersEdits, AContactItsFileSystemKeepsForAHolderUnderAHiddenNameKeepsItsSaveInPlace) {
    const testenv::FileSystemProfile noExchange("nfs4");
    reopen();
    const std::string name = stored("H");
    const fs::path file = dir.path() / name;
    {
        const std::string text = readFile(file);
        std::ofstream(dir.path() / "theirs.tmp", std::ios::binary) << std::string(text).insert(text.rfind("END:VCARD"), "NOTE:theirs\r\n");
        fs::rename(dir.path() / "theirs.tmp", file);
    }
    reopen();
    const testenv::LaterClock waitsPass(0, [](const testenv::SystemCall&) { return 0; }, true);  // its edit long done
    const std::string hidden = ".nfs00000000002a00000001";
    bool kept = false;
    {
        ContactItem item = found("H");
        item.set("FullName", "Ours");
        item.save();
        const testenv::ScopedSystemCallHook holder([&](const testenv::SystemCall& call) {
            if (kept || call.kind != testenv::SystemCall::Rename || call.name[0] != '.' || call.to != name) return 0;
            kept = true;
            fs::rename(file, dir.path() / hidden);  // as the client does before the rename, for the program holding it
            return 0;
        });
        folder->flush();
    }
    ASSERT_TRUE(kept) << "no save's rename met the held contact";
    const std::string text = readFile(file);
    EXPECT_NE(text.find("FN:Ours\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NOTE:theirs\r\n"), std::string::npos) << "what the save was built on is lost:\n" << text;
    for (const std::string& notice : folder->book().notices()) EXPECT_EQ(notice.find("moved"), std::string::npos) << notice;
    EXPECT_TRUE(fs::exists(dir.path() / hidden)) << "the holder's file was taken from it";
    fs::remove(dir.path() / hidden);  // the holder closes it
    reopen();
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string entry = e.path().filename();
        EXPECT_TRUE(entry == name || entry.rfind(".tessaline", 0) == 0) << "left behind: " << entry;
    }
    for (const auto& [uid, named] : filesByUid(dir.path())) EXPECT_EQ(named.size(), 1u) << "UID " << uid << " in " << ::testing::PrintToString(named);
}

}  // namespace
}  // namespace contactstore::test
