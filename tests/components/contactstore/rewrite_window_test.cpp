// A re-run that saves contacts written moments before, where only time tells whether another
// program may still be writing them (no leases the store can trust), waits once for them to be old
// enough and then puts its batch in place as it was written: the batch's one sync, no save written
// and synced again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system_profile.hpp"
#include "files/replace.hpp"
#include "later_clock.hpp"
#include "others_edits_fixture.hpp"

namespace contactstore::test {
namespace {

TEST_F(OthersEdits, ARerunWithinTheRewriteWindowKeepsItsBatchsOneSync) {
    constexpr int kContacts = 100;  // more than files::kSyncFileSystemFrom: one sync of the file system
    for (int i = 0; i < kContacts; ++i) {
        ContactItem item = folder->addItem();
        item.set("FullName", "Stored " + std::to_string(i));
        item.set("User3", "K" + std::to_string(i));
        item.save();
    }
    folder->flush();
    // The pauses the placement asks for pass at once, the clocks moving on by their length.
    int pauses = 0;
    const testenv::LaterClock waitsPass(0, [&](const testenv::SystemCall& call) { return pauses += call.kind == testenv::SystemCall::Sleep, 0; }, true);
    std::vector<ContactItem> items;
    for (int i = 0; i < kContacts; ++i) {
        items.push_back(found("K" + std::to_string(i)));
        items.back().set("FullName", "Changed " + std::to_string(i));
        items.back().save();
    }
    const files::SyncCounts before = files::syncCounts();
    folder->flush();
    const files::SyncCounts after = files::syncCounts();
    EXPECT_EQ(after.files - before.files, 0u) << "saves written and synced again, one by one";
    EXPECT_EQ(after.fileSystems - before.fileSystems, 1u);
    // Where a lease tells that no writer is at them, nothing waits.
    EXPECT_EQ(pauses > 0, std::string(testenv::processFileSystem().name) != "local") << pauses << " pauses";
    items.clear();
    for (int i = 0; i < kContacts; ++i) {
        EXPECT_EQ(found("K" + std::to_string(i)).get("FullName"), "Changed " + std::to_string(i));
    }
}

}  // namespace
}  // namespace contactstore::test
