// Members that yield to the message loop can be re-entered, and a handler may drop the last
// outside reference to the object that yields: the object, its held records and its
// recordset must stay alive until the member returns (checked under AddressSanitizer).

#include <gtest/gtest.h>

#include "com/create.hpp"
#include "tag_views.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace {

using namespace tessadeck::workspace;

class Reentrancy : public recordlibtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        for (const char* t : {"Home", "Work", "Fax", "Mobile", "Other"})
            execute(std::string("INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('") + t + "', 'YES')");
        for (int i = 1; i <= 3; ++i)
            execute("INSERT INTO Phones (PhoneNum, ContactID, PhoneTagID) VALUES('" + std::to_string(i) + "', 7, " +
                    std::to_string(i) + ")");
    }
    int yields = 0;
};

TEST_F(Reentrancy, ReleasingTheLastReferenceMidRefreshKeepsTheCollectionAliveUntilItReturns) {
    com::ComPtr<_clsPhoneTagsColl> tags = com::make<PhoneTagsCollection>()->self();
    vb::setDoEventsHook([&] {
        if (++yields == 2) tags.reset();
    });
    _clsPhoneTagsColl* raw = tags.get();
    raw->Refresh();  // would read freed memory without the collection's own reference
    EXPECT_EQ(yields, 5);
    EXPECT_FALSE(tags);
    EXPECT_EQ(com::liveObjects(), 0) << "the collection and its records are freed once Refresh returns";
}

TEST_F(Reentrancy, ReleasingTheLastReferenceMidRemoveKeepsTheCollectionAlive) {
    com::ComPtr<_clsPhoneTagsColl> tags = com::make<PhoneTagsCollection>()->self();
    vb::setDoEventsHook([&] { tags.reset(); });
    _clsPhoneTagsColl* raw = tags.get();
    EXPECT_TRUE(raw->Remove("PhoneTagID = 5"));
    EXPECT_EQ(com::liveObjects(), 0);
}

TEST_F(Reentrancy, ReleasingAViewOrItsItemMidCallIsSafe) {
    com::ComPtr<_clsCPhoneColl> view = com::make<CPhoneCollection>()->self();
    view->let_RefreshFilter("ContactID = 7");
    vb::setDoEventsHook([&] { view.reset(); });
    _clsCPhoneColl* raw = view.get();
    raw->Refresh();
    EXPECT_FALSE(view);

    com::ComPtr<_clsCPhone> item = com::make<CPhoneItem>()->self();
    item->let_PhoneID(1);
    item->let_PhoneTagID(1);
    item->let_PhoneTag("Fax");
    vb::setDoEventsHook([&] { item.reset(); });
    _clsCPhone* rawItem = item.get();
    EXPECT_TRUE(rawItem->Update());
    vb::setDoEventsHook({});
    EXPECT_EQ(rows("SELECT PhoneTagID FROM Phones WHERE PhoneID = 1")[0][0], "3");
    EXPECT_EQ(com::liveObjects(), 0);
}

// A handler that refreshes the same collection while it yields: the calls reach it unguarded,
// so the outer Refresh meets keys the inner one already holds; it fails cleanly with 457.
TEST_F(Reentrancy, ARefreshFromTheHandlerMeetsTheOuterOneWithoutHarm) {
    com::ComPtr<_clsPhoneTagsColl> tags = com::make<PhoneTagsCollection>()->self();
    bool inner = false;
    vb::setDoEventsHook([&] {
        if (inner || yields++ != 0) return;
        inner = true;
        tags->Refresh();
        inner = false;
    });
    testenv::expectVbError(457, [&] { tags->Refresh(); }, "Tessadeck (clsPhoneTagsColl.Refresh)");
    EXPECT_EQ(tags->get_Count(), 5);
}

}  // namespace
