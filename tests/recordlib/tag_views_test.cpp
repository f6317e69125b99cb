// The tag-resolved views over a real workspace: items keyed by tag text after Refresh (the
// first row of a tag text wins) and by tag id after Add, Remove leaving the held items alone,
// Refresh never raising, and Update turning the tag text back into a tag id.

#include <gtest/gtest.h>

#include "com/create.hpp"
#include "tag_views.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace {

using namespace tessadeck::workspace;
using Rows = std::vector<std::vector<std::string>>;

// The tag tables are filled in a known order, so the ids the tests use follow insertion order:
// address tag 1 is Home Street Address and 3 is Post Box Address, phone tag 1 is Home, 2 is Work
// and 4 is Mobile.
class TagViews : public recordlibtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        for (const char* t : {"Home Street Address", "Work Street Address", "Post Box Address", "Head Office Address",
                              "Other Address"})
            execute(std::string("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('") + t + "', 'YES')");
        for (const char* t : {"Home", "Work", "Fax", "Mobile", "Other"})
            execute(std::string("INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('") + t + "', 'YES')");
    }
    // Inserts one address row with a raw tag id that need not name an existing tag. Texts go into
    // the SQL without doubling apostrophes, so the test texts must contain none.
    void address(int contact, int tag, const std::string& street, const std::string& mailing = "NO") {
        execute("INSERT INTO Addresses (Street, Mailing, ContactID, AddressTagID) VALUES('" + street + "', '" + mailing +
                "', " + std::to_string(contact) + ", " + std::to_string(tag) + ")");
    }
    void phone(int contact, int tag, const std::string& number) {
        execute("INSERT INTO Phones (PhoneNum, ContactID, PhoneTagID) VALUES('" + number + "', " +
                std::to_string(contact) + ", " + std::to_string(tag) + ")");
    }
    static com::ComPtr<_clsCAddressColl> addresses() { return com::make<CAddressCollection>()->self(); }
    static com::ComPtr<_clsCPhoneColl> phones() { return com::make<CPhoneCollection>()->self(); }
};

// Contact 7 has four rows with tags 1, 3, 1 and 99, which give only three keys; the two tag-1 rows
// share one key, and contact 8 is filtered out.
TEST_F(TagViews, RefreshKeysAddressesByTagTextAndTheFirstRowOfATagWins) {
    address(7, 1, "1 Home St", "YES");
    address(7, 3, "PO Box 9");
    address(7, 1, "2 Second Home St");
    address(8, 2, "Elsewhere");
    address(7, 99, "No Such Tag");  // its tag text is empty: held under the empty text
    auto view = addresses();
    view->let_RefreshFilter("ContactID = 7");
    view->let_SortOrder("Street DESC");  // plays no part
    view->Refresh();
    ASSERT_EQ(view->get_Count(), 3);
    // Index 1 reaches the same item as the Home Street Address key.
    EXPECT_EQ(view->get_Item(vb::Variant(1))->get_Street(), vb::Variant("1 Home St"));
    auto home = view->get_Item(vb::Variant("Home Street Address"));
    EXPECT_EQ(home->get_Street(), vb::Variant("1 Home St"));
    EXPECT_EQ(home->get_AddressTag(), vb::Variant("Home Street Address"));
    EXPECT_EQ(home->get_Mailing(), vb::Variant("YES"));
    EXPECT_EQ(home->get_ContactID(), vb::Variant(7));
    // AddressID 1 shows that the first inserted row was kept, not the later row with the same tag.
    EXPECT_EQ(home->get_AddressID(), vb::Variant(1));
    EXPECT_EQ(view->get_Item(vb::Variant("Post Box Address"))->get_AddressTagID(), vb::Variant(3));
    EXPECT_TRUE(view->get_Item(vb::Variant(""))->get_AddressTag().isEmpty());
}

// The item added before Refresh is gone afterwards. Of the two Mobile (tag 4) rows only the first
// number is kept, leaving two items.
TEST_F(TagViews, RefreshKeysPhonesByTagTextAndDropsEverythingHeldBefore) {
    phone(7, 1, "08 9000 0001");
    phone(7, 4, "0400 000 001");
    phone(7, 4, "0400 000 002");
    auto view = phones();
    com::ComPtr<_clsCPhone> made = com::make<CPhoneItem>()->self();
    made->let_PhoneTagID(2);
    view->Add(made);
    view->let_RefreshFilter("ContactID = 7");
    view->Refresh();
    ASSERT_EQ(view->get_Count(), 2);
    EXPECT_EQ(view->get_Item(vb::Variant("Mobile"))->get_PhoneNum(), vb::Variant("0400 000 001"));
    EXPECT_EQ(view->get_Item(vb::Variant(1))->get_PhoneTag(), vb::Variant("Home"));
    // After Refresh items are keyed by tag text, so the text "2" finds nothing and raises 5, even
    // though the dropped item had tag id 2.
    testenv::expectVbError(5, [&] { view->get_Item(vb::Variant("2")); });
}

// Both a malformed filter and a database file that cannot be opened end with zero items and no
// error.
TEST_F(TagViews, RefreshNeverRaisesAndLeavesTheViewEmptyWhenNothingCanBeRead) {
    address(7, 1, "1 Home St");
    auto refused = addresses();
    refused->let_RefreshFilter("ContactID = = 7");
    refused->Refresh();
    EXPECT_EQ(refused->get_Count(), 0);

    // Changes the global database name for the rest of this test, so each view made after this
    // line reads from a file that does not exist.
    tessadeck::Globals::gsDatabaseName = (dir / "missing.wks").string();
    auto unopenable = addresses();
    unopenable->Refresh();
    EXPECT_EQ(unopenable->get_Count(), 0);
    auto unopenablePhones = phones();
    unopenablePhones->Refresh();
    EXPECT_EQ(unopenablePhones->get_Count(), 0);
}

// Add keys each item by the text of its tag id, in any order of ids, and holds the caller's own
// object, so a later change to that object shows through the view.
TEST_F(TagViews, AddHoldsTheCallersItemsByTagIdAndRefusesARepeatedId) {
    auto view = phones();
    std::vector<com::ComPtr<_clsCPhone>> made;
    for (int tag : {1, 2, 4, 3}) {
        made.push_back(com::make<CPhoneItem>()->self());
        made.back()->let_PhoneTagID(tag);
        made.back()->let_PhoneNum("n" + std::to_string(tag));
        EXPECT_TRUE(view->Add(made.back()));
    }
    ASSERT_EQ(view->get_Count(), 4);
    EXPECT_EQ(view->get_Item(vb::Variant(1)), made[0]);
    // The text "4" finds the item added with tag id 4, the third one added.
    EXPECT_EQ(view->get_Item(vb::Variant("4")), made[2]);
    made[2]->let_PhoneNum("changed");
    EXPECT_EQ(view->get_Item(vb::Variant("4"))->get_PhoneNum(), vb::Variant("changed"));

    com::ComPtr<_clsCPhone> fifth = com::make<CPhoneItem>()->self();
    fifth->let_PhoneTagID(4);
    // A second item with tag id 4 raises 457 and leaves the count at 4.
    testenv::expectVbError(457, [&] { view->Add(fifth); }, "Tessadeck (clsCPhoneColl.Add)");
    EXPECT_EQ(view->get_Count(), 4);

    auto addressView = addresses();
    com::ComPtr<_clsCAddress> a = com::make<CAddressItem>()->self();
    a->let_AddressTagID(2);
    EXPECT_TRUE(addressView->Add(a));
    com::ComPtr<_clsCAddress> b = com::make<CAddressItem>()->self();
    // The tag id given as the text "2" clashes with the integer 2 already held, so the key is the
    // same for both forms of the id.
    b->let_AddressTagID(vb::Variant("2"));
    testenv::expectVbError(457, [&] { addressView->Add(b); }, "Tessadeck (clsCAddressColl.Add)");
    com::ComPtr<_clsCAddress> none;
    // A null item raises 91 and adds nothing.
    testenv::expectVbError(91, [&] { addressView->Add(none); });
    EXPECT_EQ(addressView->get_Count(), 1);
    EXPECT_TRUE(sent().empty()) << "Add writes nothing";
}

// Remove sends one DELETE using the criteria as its WHERE clause, but the items from the earlier
// Refresh stay in the view.
TEST_F(TagViews, RemoveDeletesRowsAndKeepsTheHeldItems) {
    address(7, 1, "1 Home St");
    address(7, 2, "2 Work St");
    address(8, 1, "Other contact");
    phone(7, 1, "1");
    auto view = addresses();
    view->let_RefreshFilter("ContactID = 7");
    view->Refresh();
    // Calling sent() here clears what Refresh logged, so the next call returns only Remove's
    // statement.
    sent();
    EXPECT_TRUE(view->Remove("ContactID = 7"));
    EXPECT_EQ(sent().at(0), "DELETE FROM Addresses WHERE ContactID = 7");
    EXPECT_EQ(view->get_Count(), 2);
    EXPECT_EQ(view->get_Item(vb::Variant("Work Street Address"))->get_AddressID(), vb::Variant(2));
    EXPECT_EQ(rows("SELECT Street FROM Addresses"), (Rows{{"Other contact"}}));
    // Blank criteria send no statement, yet Remove still returns True.
    EXPECT_TRUE(view->Remove("  "));
    EXPECT_TRUE(sent().empty());

    auto phoneView = phones();
    // The phone view deletes phone rows the same way, removing the only phone of contact 7.
    EXPECT_TRUE(phoneView->Remove("ContactID = 7"));
    EXPECT_TRUE(rows("SELECT PhoneID FROM Phones").empty());
    EXPECT_TRUE(phoneView->Remove(""));
}

// Update looks the tag text up among the address tags, matching case: a text that names a tag sets
// that tag's id, while an unknown or differently cased text keeps the id the item had.
TEST_F(TagViews, AddressUpdateTurnsTheTagTextIntoItsId) {
    address(7, 1, "1 Home St");
    struct Case {
        const char* name;
        int tagId;
        const char* tagText;
        int expectedId;
    };
    for (const Case& c : {Case{"text agrees with id", 1, "Home Street Address", 1},
                          Case{"text of another tag", 1, "Post Box Address", 3},
                          Case{"text no tag has", 3, "Holiday House", 3},
                          Case{"case counts", 3, "home street address", 3}}) {
        SCOPED_TRACE(c.name);
        com::ComPtr<_clsCAddress> a = com::make<CAddressItem>()->self();
        a->let_AddressID(1);
        a->let_Street("1 Home St");
        a->let_AddressTagID(c.tagId);
        a->let_AddressTag(c.tagText);
        sent();
        EXPECT_TRUE(a->Update());
        EXPECT_EQ(a->get_AddressTagID(), vb::Variant(c.expectedId));
        // The expected statement matches Update's output character for character, including the
        // two blanks before WHERE and the "1 = 1" prefix.
        EXPECT_EQ(sent().back(), "UPDATE Addresses SET Street = '1 Home St', AddressTagID = " +
                                     std::to_string(c.expectedId) + "  WHERE 1 = 1 AND AddressID = 1 ");
        EXPECT_EQ(rows("SELECT AddressTagID FROM Addresses")[0][0], std::to_string(c.expectedId));
    }

    // Without a tag id, even a text that names a tag makes Update fail with 5, raised from the tag
    // collection's Item as the source suffix shows, and the stored street stays unchanged.
    com::ComPtr<_clsCAddress> unnamed = com::make<CAddressItem>()->self();
    unnamed->let_AddressID(1);
    unnamed->let_Street("changed");
    unnamed->let_AddressTag("Home Street Address");
    try {
        unnamed->Update();
        ADD_FAILURE() << "an address without a tag id was written";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_TRUE(e.source().ends_with(" (clsAddressTagsColl.Item) (clsCAddress.Update)")) << e.source();
    }
    EXPECT_EQ(rows("SELECT Street FROM Addresses")[0][0], "1 Home St");
}

// The phone read by Refresh keeps its id, contact and number, so changing only its tag text to
// Mobile writes tag id 4 into row 1.
TEST_F(TagViews, PhoneUpdateWritesTheRowOfItsIdWithTheMatchingTag) {
    phone(7, 1, "555");
    auto view = phones();
    view->let_RefreshFilter("ContactID = 7");
    view->Refresh();
    auto p = view->get_Item(vb::Variant("Home"));
    p->let_PhoneTag("Mobile");
    sent();
    EXPECT_TRUE(p->Update());
    EXPECT_EQ(p->get_PhoneTagID(), vb::Variant(4));
    EXPECT_EQ(sent().back(), "UPDATE Phones SET PhoneNum = '555', ContactID = 7, PhoneTagID = 4  WHERE 1 = 1 AND PhoneID = 1 ");
    EXPECT_EQ(rows("SELECT PhoneTagID FROM Phones"), (Rows{{"4"}}));

    // A phone with only its id set must raise from Update; only the source suffix is checked, not
    // the error number.
    com::ComPtr<_clsCPhone> untagged = com::make<CPhoneItem>()->self();
    untagged->let_PhoneID(1);
    try {
        untagged->Update();
        ADD_FAILURE() << "a phone without a tag id was written";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(" (clsPhone.Update)")) << e.source();
    }
}

}  // namespace
