// A contact another program renamed (x.vcf to y.vcf, as some sync tools do) is the same contact:
// found under its new name by its UID, saved there, and never written again under its old name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "later_clock.hpp"
#include "others_edits_fixture.hpp"
#include "system_call_hook.hpp"

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

TEST_F(OthersEdits, AContactAnotherProgramRenamedIsFollowedByItsUid) {
    enum class When { BetweenTheListingAndItsRead, BeforeTheSearch, BetweenTheSearchAndTheSave, WhileTheSaveIsPending };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {
        {"renamed between the folder's listing and its read", When::BetweenTheListingAndItsRead},
        {"renamed before the search", When::BeforeTheSearch},
        {"renamed between the search and the save", When::BetweenTheSearchAndTheSave},
        {"renamed while the save is pending", When::WhileTheSaveIsPending},
    };
    // Where no lease tells whether a program is still writing a contact, its save waits until the
    // file's last change is older than the rewrite window. The store's pauses pass at once: its
    // clock moves on by them.
    const testenv::LaterClock clock(0, [](const testenv::SystemCall&) { return 0; }, true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        const fs::path renamed = dir.path() / ("renamed-" + key + ".vcf");
        const auto rename = [&] { fs::rename(file, renamed); };
        if (c.when == When::BeforeTheSearch) rename();
        if (c.when == When::BetweenTheListingAndItsRead) reopen();  // the search lists the folder afresh
        bool pendingRenamed = false;
        {
            const testenv::ScopedSystemCallHook atTheFlush([&](const testenv::SystemCall& call) {
                const bool itsRead = call.kind == testenv::SystemCall::StatAt && call.name == file.filename().string();
                const bool now = c.when == When::WhileTheSaveIsPending ? testenv::isSync(call)
                                 : c.when == When::BetweenTheListingAndItsRead ? itsRead
                                                                               : false;
                if (now && !pendingRenamed) {
                    pendingRenamed = true;
                    rename();
                }
                return 0;
            });
            ContactItem item = found(key);
            if (c.when == When::BetweenTheSearchAndTheSave) rename();
            item.set("FullName", "Ours");
            item.save();
            folder->flush();
        }
        EXPECT_FALSE(fs::exists(file)) << "written again under its old name";
        const std::string text = readFile(renamed);
        EXPECT_NE(text.find("FN:Ours"), std::string::npos) << text;
        EXPECT_NE(text.find(key + "@example.com"), std::string::npos) << text;
        EXPECT_EQ(found(key).fileName(), renamed.filename().string());
        EXPECT_TRUE(folder->skippedFiles().empty());
    }
    for (const auto& [uid, files] : filesByUid(dir.path())) EXPECT_EQ(files.size(), 1u) << uid;
    EXPECT_EQ(folder->count(), std::size(cases));
}

}  // namespace
}  // namespace contactstore::test
