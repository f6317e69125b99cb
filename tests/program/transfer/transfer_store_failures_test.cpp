// The contact store's failures as a whole transfer meets them: each ends the export in its own
// failure path (captions and boxes as ever), the log names the store's cause, and nothing is left
// in the address book that looks saved.

#include <gmock/gmock.h>

#include "file_faults.hpp"
#include "state/globals.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class StoreFailures : public TransferTest {
protected:
    void expectTheExportFailed(const std::string& caption, const std::string& cause) {
        EXPECT_FALSE(globals::TransferCompleted);
        EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
        EXPECT_THAT(display.captions, Contains(caption));
        EXPECT_THAT(logLines(), Contains(AllOf(HasSubstr("Error No: "), HasSubstr(cause))));
        EXPECT_EQ(setting("LastUpdate"), "");
    }
};

// Every card was saved, but the batch of saves could not be made durable: the transfer is not
// complete, and no card is in place as if it were stored.
TEST_F(StoreFailures, ASyncThatFailsFailsTheTransfer) {
    makeCompanyFile(10);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    {
        const testenv::ScopedFileFaults failing(testenv::failingEvery(files::FileCall::Sync, EIO));
        runTransfer();
    }
    expectTheExportFailed("Transfer Failed at 10. Check OutLook then try again.", "Input/output error");
    EXPECT_TRUE(items(contactsFolder()).empty());
}

}  // namespace
}  // namespace transfertest
