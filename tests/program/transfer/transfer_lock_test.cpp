// A transfer holds its address book by the lock file in the book's top folder, and looks at it
// again before and after it puts each batch of saves in place: a lock file removed meanwhile (a
// user who takes it for a stale one) and another transfer run in the gap never leave a card two
// contacts, nor end as a plain success over them. Run under the file-system profiles too.

#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "state/globals.hpp"
#include "later_clock.hpp"
#include "log/error_handler.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"
#include "transfer_fixture.hpp"

namespace fs = std::filesystem;

namespace transfertest {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kBookCards = 10;

// The contact files of the book's top folder, by name, with their text.
std::map<std::string, std::string> topFolderContacts(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name.front() != '.' && e.path().extension() == ".vcf") out[name] = testenv::fileText(e.path());
    }
    return out;
}

// The card a contact is of: its record ID, as the transfer writes it.
std::string cardOfContact(const std::string& text) {
    const std::size_t at = text.find("\r\nX-TESSALINE-USER3:");
    return at == std::string::npos ? std::string() : text.substr(at, text.find("\r\n", at + 2) - at);
}

class TransferLock : public TransferTest {
protected:
    // A first transfer, then the choices for the next.
    void transferOnce() {
        makeCompanyFile(kBookCards);
        connect();
        runTransfer();
        ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
        boxes.clear();
        connect();
    }
    // After a first transfer, the contacts of five cards wait in `theirs`, as another transfer's adds:
    // a re-run has five adds due. Returns every contact the first transfer made.
    std::map<std::string, std::string> withFiveAddsDue() {
        transferOnce();
        const auto made = topFolderContacts(contactsDir);
        fs::create_directories(theirs);
        for (auto contact = made.begin(); contact != std::next(made.begin(), 5); ++contact) {
            fs::rename(contactsDir / contact->first, theirs / contact->first);
        }
        return made;
    }
    // What the other transfer does once this one finds its lock lost after the batch.
    enum class Other { HasEnded, EndsWhileWaitedFor, StillRuns };
    // Runs a transfer during which, once its batch was looked at before it is put in place, the
    // book's lock file is removed and another transfer adds the contacts waiting in `theirs`, and then
    // ends, or holds a lock file of its own as `other` says. The waits of this one pass at once.
    void runWithAnotherTransferInTheGap(Other other) {
        const fs::path lockFile = contactsDir / ".tessaline-transfer.lock";
        bool looked = false;
        bool ran = false;
        bool lookedAgain = false;
        const testenv::LaterClock otherTransfer(0, [&](const testenv::SystemCall& call) {
            const bool atTheLock = call.kind == testenv::SystemCall::StatAt && call.name == lockFile.filename();
            if (atTheLock && globals::CardsTransferred > 0) (ran ? lookedAgain : looked) = true;
            if (looked && !ran && testenv::isSync(call)) {
                ran = true;
                fs::remove(lockFile);
                for (const auto& e : fs::directory_iterator(theirs)) fs::rename(e.path(), contactsDir / e.path().filename());
                if (other != Other::HasEnded) {
                    otherLock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                    EXPECT_EQ(::flock(otherLock, LOCK_EX | LOCK_NB), 0);
                }
            }
            if (lookedAgain && call.kind == testenv::SystemCall::Sleep && other == Other::EndsWhileWaitedFor && otherLock >= 0) {
                ::close(std::exchange(otherLock, -1));
            }
            return 0;
        }, true);
        runTransfer();
        ASSERT_TRUE(ran) << "the batch was never put in place";
        if (other == Other::EndsWhileWaitedFor) EXPECT_EQ(otherLock, -1) << "the other transfer's end was never waited for";
    }
    void TearDown() override {
        if (otherLock >= 0) ::close(otherLock);
        TransferTest::TearDown();
    }
    const fs::path theirs = contactsDir.parent_path() / "the other transfer's";
    int otherLock = -1;
};

// The book's lock file removed while a transfer runs (a user who takes it for a stale one), and
// another transfer run to its end meanwhile, adding a contact for every card: once this transfer
// finds its lock lost, it takes it again, stores nothing it decided from what it read before,
// and starts again, so that no card gets a second contact.
TEST_F(TransferLock, ATransferWhoseLockWasRemovedBeforeItsBatchReadsTheBookAnew) {
    transferOnce();
    const auto theirs = topFolderContacts(contactsDir);
    const fs::path aside = contactsDir.parent_path() / "the other transfer's";
    fs::create_directories(aside);
    for (const auto& [name, text] : theirs) fs::rename(contactsDir / name, aside / name);
    const fs::path lockFile = contactsDir / ".tessaline-transfer.lock";
    bool otherTransferRan = false;
    {
        // At the lock's look before the batch is put in place, once this transfer's cards are saved.
        const testenv::ScopedSystemCallHook otherTransfer([&](const testenv::SystemCall& call) {
            if (!otherTransferRan && call.kind == testenv::SystemCall::StatAt && call.name == lockFile.filename() &&
                globals::CardsTransferred > 0) {
                otherTransferRan = true;
                fs::remove(lockFile);
                for (const auto& [name, text] : theirs) fs::rename(aside / name, contactsDir / name);
            }
            return 0;
        });
        runTransfer();
    }
    ASSERT_TRUE(otherTransferRan);
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("was removed or replaced while this transfer held it"),
                                           HasSubstr("the transfer starts again"))));
    EXPECT_EQ(globals::ContactsUpdated, static_cast<int>(theirs.size())) << "the cards were not found as the other transfer's";
    EXPECT_EQ(topFolderContacts(contactsDir).size(), theirs.size()) << "a card has a second contact";
}

// The book's lock file removed while a transfer runs, and another transfer holding the new one
// once this one looks again: this one stops with nothing of its batch in place, and the window's
// line says that the book is in use by another transfer.
TEST_F(TransferLock, ATransferThatFindsItsBookTakenOverBeforeItsBatchSaysItIsInUse) {
    makeCompanyFile(kBookCards);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    const fs::path lockFile = contactsDir / ".tessaline-transfer.lock";
    int otherTransfer = -1;
    {
        // At the lock's look before the batch is put in place, once this transfer's cards are saved.
        const testenv::ScopedSystemCallHook takenOver([&](const testenv::SystemCall& call) {
            if (otherTransfer < 0 && call.kind == testenv::SystemCall::StatAt && call.name == lockFile.filename() &&
                globals::CardsTransferred > 0) {
                fs::remove(lockFile);
                otherTransfer = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (otherTransfer >= 0) ::flock(otherTransfer, LOCK_EX | LOCK_NB);
            }
            return 0;
        });
        runTransfer();
    }
    ASSERT_GE(otherTransfer, 0);
    ::close(otherTransfer);
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    EXPECT_THAT(display.captions, Contains("Transfer Failed: address book in use by another transfer."));
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("Error No: "), HasSubstr("is in use by another transfer"))));
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("Card ()"))));
    EXPECT_TRUE(topFolderContacts(contactsDir).empty()) << "a contact of the batch was put in place";
}

// The lock file removed after the look before the batch, while it is put in place, and another
// transfer run in the gap, adding the five cards this one adds too: once this transfer finds its lock
// lost after the batch, it takes it again (once the other has ended), reads the book anew and removes
// its own twins of what the other added, naming them; every card keeps one contact.
TEST_F(TransferLock, ATransferWhoseLockWasRemovedWhileItsBatchWasPutInPlaceRemovesItsOwnTwins) {
    for (const Other other : {Other::HasEnded, Other::EndsWhileWaitedFor}) {
        SCOPED_TRACE(other == Other::HasEnded ? "the other transfer has ended" : "the other transfer ends while waited for");
        fs::remove_all(contactsDir);
        fs::remove(merrorhandler::LogFilePath());
        const auto before = withFiveAddsDue();
        runWithAnotherTransferInTheGap(other);
        EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
        const auto after = topFolderContacts(contactsDir);
        std::set<std::string> cards;
        for (const auto& [name, text] : after) EXPECT_TRUE(cards.insert(cardOfContact(text)).second) << name << ": a card's second contact";
        EXPECT_EQ(after, before) << "not the other transfer's contacts and this one's, one a card";
        EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("was removed or replaced while this transfer put its saves in place"),
                                               HasSubstr("5 contacts this transfer added"))));
    }
}

// The same, but the other transfer still runs, holding a lock file of its own, when this one has
// waited for it as long as it waits: this one cannot tell what that one will still add, so it fails,
// naming each contact it added.
TEST_F(TransferLock, ATransferThatFindsAnotherHoldingTheBookAfterItsBatchFailsNamingWhatItAdded) {
    const auto before = withFiveAddsDue();
    runWithAnotherTransferInTheGap(Other::StillRuns);
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    const auto after = topFolderContacts(contactsDir);
    std::vector<std::string> added;
    for (const auto& [name, text] : after) {
        if (!before.contains(name)) added.push_back(name);
    }
    ASSERT_EQ(added.size(), 5u);
    for (const std::string& name : added) {
        EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("another transfer holds it now"), HasSubstr((contactsDir / name).string()))));
    }
}

}  // namespace
}  // namespace transfertest
