// The address book is a folder other programs write too (sync tools, phones), and a disk can
// fail under it. A transfer keeps what they wrote, fails loudly on what it cannot read or make
// durable (in the export's own failure path: captions and boxes as ever, the log naming the
// store's cause), names what it cannot use, rewrites nothing that did not change, and learns at
// once that another transfer holds the book.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "file_system_profile.hpp"
#include "later_clock.hpp"
#include "log/error_handler.hpp"
#include "peer_process.hpp"
#include "state/globals.hpp"
#include "system_call_hook.hpp"
#include "transfer_fixture.hpp"

namespace fs = std::filesystem;

namespace transfertest {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kCards = 30;

struct FileState {
    ino_t inode;
    std::int64_t modified;
    std::string text;
    bool operator==(const FileState&) const = default;
};

// Every contact file under `dir`, by path.
std::map<fs::path, FileState> contactFiles(const fs::path& dir) {
    std::map<fs::path, FileState> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".vcf" || e.path().filename().string().front() == '.') continue;
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out[e.path()] = {st.st_ino, st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec, text.str()};
    }
    return out;
}

// The path a descriptor of this process is open on.
fs::path pathOf(int fd) {
    std::error_code ec;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
}

class SharedAddressBook : public TransferTest {
protected:
    void expectTheExportFailed(const std::string& caption, const std::string& cause) {
        EXPECT_FALSE(globals::TransferCompleted);
        EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
        EXPECT_THAT(display.captions, Contains(caption));
        EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("Error No: "), HasSubstr(cause))));
    }
    // A first transfer, then the choices for the next.
    void transferOnce() {
        makeCompanyFile(kCards);
        connect();
        runTransfer();
        ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
        boxes.clear();
        connect();
    }
};

TEST_F(SharedAddressBook, ARerunOverAnUnchangedCompanyFileLeavesEveryContactFileAsItWas) {
    transferOnce();
    const auto before = contactFiles(contactsDir);
    ASSERT_FALSE(before.empty());
    runTransfer();
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_EQ(globals::ContactsUpdated, static_cast<int>(before.size()));
    EXPECT_EQ(contactFiles(contactsDir), before) << "a contact file got a new inode, time or content";
}

// Another program adds a line to every contact while the re-run's saves are pending: every one
// of its edits survives, beside the transfer's own changes.
TEST_F(SharedAddressBook, EditsAnotherProgramMakesDuringATransferSurviveIt) {
    transferOnce();
    sourceSql("UPDATE Cards SET Notes = 'Changed since the last transfer'");
    testenv::PeerProcess phone({testenv::binary("contactstore_edit_cards").string()});
    std::string edited;
    const testenv::ScopedSystemCallHook whileSavesArePending([&](const testenv::SystemCall& call) {
        if (testenv::isSync(call) && edited.empty()) edited = phone.ask("nickname-all\t" + contactsDir.string() + "\tphone");
        return 0;
    });
    runTransfer();
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    const auto after = contactFiles(contactsDir);
    ASSERT_EQ(edited, "ok " + std::to_string(after.size())) << "the other program did not edit every contact";
    for (const auto& [path, file] : after) {
        EXPECT_THAT(file.text, HasSubstr("NICKNAME:phone")) << path;
        EXPECT_THAT(file.text, HasSubstr("Changed since the last transfer")) << path;
    }
}

// Another program renames every contact file while a re-run is under way, as some sync tools do:
// each card's contact is found under its new name by its UID and saved there; none gets a twin.
TEST_F(SharedAddressBook, ContactsAnotherProgramRenamesDuringATransferKeepOneFileEach) {
    transferOnce();
    sourceSql("UPDATE Cards SET Notes = 'Changed since the last transfer'");
    const std::size_t contacts = contactFiles(contactsDir).size();
    testenv::PeerProcess syncTool({testenv::binary("contactstore_edit_cards").string()});
    std::string renamed;
    const testenv::ScopedSystemCallHook atTheFirstSave([&](const testenv::SystemCall& call) {
        // The first save's temporary is written once the address book was read for the first search.
        const bool aSave = call.kind == testenv::SystemCall::Write && pathOf(call.fd).parent_path() == contactsDir;
        if (aSave && renamed.empty()) renamed = syncTool.ask("rename-all\t" + contactsDir.string());
        return 0;
    });
    runTransfer();
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    ASSERT_EQ(renamed, "ok " + std::to_string(contacts));
    const auto after = contactFiles(contactsDir);
    EXPECT_EQ(after.size(), contacts) << "a card got a second contact";
    std::set<std::string> uids;
    for (const auto& [path, file] : after) {
        EXPECT_TRUE(path.filename().string().starts_with("renamed-")) << path << " written again under its old name";
        EXPECT_THAT(file.text, HasSubstr("Changed since the last transfer")) << path;
        const std::size_t at = file.text.find("\r\nUID:");
        EXPECT_TRUE(uids.insert(file.text.substr(at, file.text.find("\r\n", at + 2) - at)).second) << path;
    }
}

TEST_F(SharedAddressBook, AnAddressBookThatCannotBeReadFailsTheTransferNamingTheFile) {
    transferOnce();
    const auto before = contactFiles(contactsDir);
    const testenv::ScopedSystemCallHook failingDisk([&](const testenv::SystemCall& call) {
        return call.kind == testenv::SystemCall::Read && pathOf(call.fd).string().starts_with(contactsDir.string()) ? EIO : 0;
    });
    runTransfer();
    expectTheExportFailed("Transfer Failed at 1. Check OutLook then try again.", "Input/output error");
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("Error No: 75"), HasSubstr(contactsDir.string() + "/"))));
    EXPECT_EQ(contactFiles(contactsDir), before) << "no second contact for any card";
}

TEST_F(SharedAddressBook, ADamagedContactIsNamedInTheLog) {
    transferOnce();
    const fs::path damaged = contactFiles(contactsDir).begin()->first;
    fs::resize_file(damaged, 60);
    {
        // A transfer later: not a file another program is writing this moment.
        const testenv::LaterClock later(60'000'000'000);
        runTransfer();
    }
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr(damaged.string() + ": "), HasSubstr("left as it is"))));
    EXPECT_EQ(fs::file_size(damaged), 60u) << "the damaged file was touched";
}

// Another program truncated a contact and holds it, never writing it whole while the transfer
// runs (an editor that stalled, or one that keeps it so on purpose): the file may be any card's,
// so no new contact is added beside it, but every other card is saved; the log names the file and
// the box says the transfer did not complete.
TEST_F(SharedAddressBook, OneFileNeverWrittenWholeFailsOnlyTheNewContacts) {
    transferOnce();
    sourceSql("UPDATE Cards SET Notes = 'Changed since the last transfer'");
    const auto before = contactFiles(contactsDir);
    const fs::path held = before.begin()->first;
    int writer = -1;
    {
        // The store's waits pass at once; the file is truncated as the transfer begins.
        const testenv::LaterClock clock(0, [](const testenv::SystemCall&) { return 0; }, true);
        writer = ::open(held.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        runTransfer();
    }
    ::close(writer);
    expectTheExportFailed("Transfer Failed at " + std::to_string(kCards) + ". Check OutLook then try again.",
                          held.string() + "\" may still be being written by another program");
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr(held.string() + ": "), HasSubstr("may still be being written by another program"))));
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("Write Failed after the last card (" + std::to_string(kCards) +
                                                    "), as the saves were stored: \"" + held.string() + "\""),
                                           HasSubstr("(it changed "), HasSubstr(" ago"))));
    const auto after = contactFiles(contactsDir);
    EXPECT_EQ(after.size(), before.size()) << "a card got a second contact";
    for (const auto& [path, file] : after) {
        if (path == held) {
            EXPECT_EQ(file.text, "") << "the file being written was touched";
        } else {
            EXPECT_THAT(file.text, HasSubstr("Changed since the last transfer")) << path << " was not saved";
        }
    }
}

// Every card was saved, but the batch of saves could not be made durable: the transfer is not
// complete, and no card is in place as if it were stored.
TEST_F(SharedAddressBook, ASyncThatFailsFailsTheTransfer) {
    makeCompanyFile(10);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    {
        const testenv::ScopedSystemCallHook failing(testenv::failingSyncs(EIO));
        runTransfer();
    }
    // The first save fails: the key its temporary is named with cannot be recorded durably.
    expectTheExportFailed("Transfer Failed at 1. Check OutLook then try again.", "Input/output error");
    EXPECT_EQ(setting("LastUpdate"), "");
    EXPECT_TRUE(items(contactsFolder()).empty());
}

// On a network or FUSE file system, every transfer says what can be lost there and when, before it
// writes any contact: a first transfer and an unchanged re-run as well as one that changes contacts;
// each notice once a transfer.
TEST_F(SharedAddressBook, EveryTransferIntoASharedBookSaysWhatCanBeLostThereBeforeItWrites) {
    for (const char* kind : {"fuse", "nfs4"}) {
        SCOPED_TRACE(kind);
        const testenv::FileSystemProfile shared(kind);
        fs::remove_all(contactsDir);
        fs::remove(merrorhandler::LogFilePath());
        makeCompanyFile(kCards);
        for (const char* run : {"a first transfer", "an unchanged re-run"}) {
            SCOPED_TRACE(run);
            connect();
            std::vector<std::string> loggedBeforeTheFirstWrite;
            const testenv::ScopedSystemCallHook firstWrite([&](const testenv::SystemCall& call) {
                if (call.kind == testenv::SystemCall::Write && loggedBeforeTheFirstWrite.empty() &&
                    pathOf(call.fd).parent_path() == contactsDir) {
                    loggedBeforeTheFirstWrite = logLines();
                    loggedBeforeTheFirstWrite.push_back("(a contact written)");
                }
                return 0;
            });
            const std::size_t before = logLines().size();
            runTransfer();
            EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
            const std::vector<std::string> lines = logLines();
            const std::string notice = "is shared over a network or through FUSE";
            EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                    [&](const std::string& l) { return l.find(notice) != std::string::npos; }), 1);
            if (!loggedBeforeTheFirstWrite.empty()) EXPECT_THAT(loggedBeforeTheFirstWrite, Contains(HasSubstr(notice)));
        }
    }
}

// A second transfer into an address book another transfer holds stops before it stages any card.
// The window's line says why, and the log's says that no card was reached and what to do.
TEST_F(SharedAddressBook, ASecondTransferStopsBeforeStaging) {
    makeCompanyFile(kCards);
    connect();
    fs::create_directories(contactsDir);
    // The other transfer's lock: on the address book's lock file, opened for writing.
    const fs::path lockFile = contactsDir / ".tessaline-transfer.lock";
    const int otherTransfer = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(otherTransfer, 0);
    ASSERT_EQ(::flock(otherTransfer, LOCK_EX | LOCK_NB), 0);
    runTransfer();
    ::close(otherTransfer);
    expectTheExportFailed("Transfer Failed: address book in use by another transfer.",
                          "The address book \"" + contactsDir.string() + "\" is in use by another transfer");
    EXPECT_THAT(logLines(), Contains(HasSubstr("Write Failed before card 1: the address book is in use by another transfer. "
                                               "Try again once it is done.")));
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("Card ()"))));
    EXPECT_EQ(setting("LastUpdate"), "");
    EXPECT_EQ(globals::CardDeck->get_Count(), 0) << "cards were staged before the transfer stopped";
    EXPECT_THAT(display.captions, Not(Contains(HasSubstr("Reading"))));
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(contactsDir), fs::directory_iterator()),
              std::vector<fs::path>{lockFile})
        << "something was written";
}

}  // namespace
}  // namespace transfertest
