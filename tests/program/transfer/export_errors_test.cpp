// Failures of the export name their real cause in the log, behind the same captions and boxes: a
// per-type sub-folder the store cannot use, and a contact the store cannot write.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "state/globals.hpp"
#include "system_call_hook.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kExportFailureLine =
    " - Method Name: FrmTransfer.OutLookLink - Custom Msg: Unable to Complete Write to Microsoft Outlook, Data Mapping Error.";

struct FolderCase {
    const char* name;
    // Puts what stands in the way at `entry` (the customers' folder's place).
    void (*block)(const std::filesystem::path& entry, const std::filesystem::path& elsewhere);
    const char* step;        // the folder step's statement that failed
    int number;              // the store's error
    const char* described;   // part of the store's description
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class UnusableFolder : public TransferTest, public ::testing::WithParamInterface<FolderCase> {};

// The folder step still goes past the failure, but the customers' cards fail with the store's
// error for that folder, not error 91, and the log says which folder and why.
TEST_P(UnusableFolder, FailsItsCardsWithTheStoresOwnError) {
    const FolderCase& c = GetParam();
    makeCompanyFile(6);
    sourceSql("UPDATE Cards SET CardTypeID = 'C', IsInactive = 'N'");
    std::filesystem::create_directories(contactsDir);
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    c.block(contactsDir / "MYOB Customers", elsewhere);
    connect("8", "2", "1");
    runTransfer();

    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    EXPECT_EQ(display.captions.back(), "Transfer Failed at 1. Check OutLook then try again.");
    const auto log = logLines();
    EXPECT_THAT(log, Contains(AllOf(HasSubstr(std::string("Could not ") + c.step + " the folder \"MYOB Customers\" in Contacts, skipped: "),
                                    HasSubstr(c.described), HasSubstr("(Error No: " + std::to_string(c.number) + ")"))));
    EXPECT_THAT(log, Contains(AllOf(HasSubstr("Error No: " + std::to_string(c.number) + " - Error Msg: "),
                                    HasSubstr(c.described), HasSubstr(kExportFailureLine))));
    EXPECT_THAT(log, Not(Contains(HasSubstr("Error No: 91"))));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing is written through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnusableFolder,
    ::testing::Values(
        FolderCase{"ASymbolicLink",
                   [](const std::filesystem::path& entry, const std::filesystem::path& elsewhere) {
                       std::filesystem::create_directory_symlink(elsewhere, entry);
                   },
                   "open", 75, "symbolic link"},
        FolderCase{"AFileOfThatName",
                   [](const std::filesystem::path& entry, const std::filesystem::path&) { std::ofstream(entry) << "x"; },
                   "create", 58, "MYOB Customers"}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing folders are created without a word, as before; folders of types the filter leaves out
// are looked up and left.
TEST_F(TransferTest, MissingFoldersAreCreatedWithoutALogLine) {
    makeCompanyFile(6);
    connect("15", "2", "1");
    runTransfer();
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("the folder \""))));
}

// A contact the store cannot write fails the export at that card; the log names the file and the
// system's reason, through the store's own error, beside the usual texts.
TEST_F(TransferTest, AWriteFailureLogsTheFileAndTheSystemsReason) {
    makeCompanyFile(6);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    display.onCaption = [&](const std::string& caption) {
        if (caption == "Transferring Contact 1 of 6.") std::filesystem::remove_all(contactsDir);
    };
    runTransfer();

    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    EXPECT_EQ(display.captions.back(), "Transfer Failed at 1. Check OutLook then try again.");
    EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("Error No: 75 - Error Msg: "), HasSubstr(contactsDir.string()),
                                           HasSubstr(std::strerror(ENOENT)), HasSubstr(kExportFailureLine))));
}

// The saves of every card are stored only by the store's last flush: a failure there is no card's.
// Its line says that it came after the last card, and what the store says, never naming the last
// card read; caption and box stay.
TEST_F(TransferTest, AFailureAfterTheLastCardNamesNoCard) {
    makeCompanyFile(6);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    sourceSql("UPDATE Cards SET Notes = 'Changed since the last transfer'");
    boxes.clear();
    connect();
    {
        // The book's key is kept since the first transfer: the first sync is the last flush's.
        const testenv::ScopedSystemCallHook failing(testenv::failingSyncs(EIO));
        runTransfer();
    }
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    EXPECT_EQ(display.captions.back(), "Transfer Failed at 6. Check OutLook then try again.");
    const auto log = logLines();
    EXPECT_THAT(log, Contains(AllOf(HasSubstr("Write Failed after the last card (6), as the saves were stored: "),
                                    HasSubstr(contactsDir.string()), HasSubstr(std::strerror(EIO)))));
    EXPECT_THAT(log, Not(Contains(HasSubstr("Write Failed at Card ("))));
    EXPECT_THAT(log, Contains(AllOf(HasSubstr("Error No: 75 - Error Msg: "), HasSubstr(kExportFailureLine))));
}

// A lock file the store refuses fails the export before the contacts folder is open: the caption
// and the line say that no card was reached (no empty card number), and the store's reason follows,
// naming the lock file and why.
TEST_F(TransferTest, ARefusedLockFileIsNamedWithWhy) {
    makeCompanyFile(3);
    connect();
    std::filesystem::create_directories(contactsDir);
    const std::filesystem::path lockFile = contactsDir / ".tessaline-transfer.lock";
    std::ofstream(dir / "a file of the user's") << "kept\n";
    std::filesystem::create_hard_link(dir / "a file of the user's", lockFile);
    runTransfer();

    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_EQ(display.captions.back(), "Transfer Failed before card 1. Check OutLook then try again.");
    const auto log = logLines();
    EXPECT_THAT(log, Not(Contains(HasSubstr("Card ()"))));
    const auto line = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("Write Failed before card 1. Check OutLook then try again.") != l.npos;
    });
    ASSERT_NE(line, log.end()) << ::testing::PrintToString(log);
    ASSERT_NE(line + 1, log.end());
    EXPECT_THAT(line[1], AllOf(HasSubstr("Error No: 75 - Error Msg: Refused the lock file \"" + lockFile.string() + "\""),
                               HasSubstr("another name too (a hard link)"), HasSubstr(kExportFailureLine)));
    EXPECT_EQ(testenv::fileText(dir / "a file of the user's"), "kept\n");
}

}  // namespace
}  // namespace transfertest
