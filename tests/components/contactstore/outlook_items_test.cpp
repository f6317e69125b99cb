// The automation server's Items: adding contact items, Find with the duplicate-key filters the
// export uses, FindNext over the further matches, and the identity of a stored item.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "outlook_fixture.hpp"

namespace contactstore::outlook_test {
namespace {

using OutlookItems = OutlookTest;

TEST_F(OutlookItems, AddGivesAnUnsavedContactItemAndRefusesOtherTypes) {
    Obj items = getObject(contacts, "Items");
    Obj item = callObject(items, "Add", {2});
    ASSERT_TRUE(item);
    EXPECT_EQ(com::get(items.get(), "Count").toLong(), 0);
    EXPECT_TRUE(itemFiles(contactsDir).empty());
    EXPECT_TRUE(callObject(items, "Add"));   // the type may be left out
    EXPECT_TRUE(callObject(items, "Add", {"2"}));
    for (const vb::Variant& other : {vb::Variant(0), vb::Variant(1), vb::Variant(40), vb::Variant("IPM.Note")}) {
        expectVbError(5, [&] { com::call(items.get(), "Add", {other}); });
    }
    com::call(item.get(), "Save");
    EXPECT_EQ(com::get(items.get(), "Count").toLong(), 1);
    EXPECT_TRUE(itemFiles(contactsDir).empty()) << "in place before its batch is durable";
    com::call(contacts.get(), "Flush");
    EXPECT_EQ(itemFiles(contactsDir).size(), 1u);
}

class OutlookFind : public OutlookTest {
protected:
    void SetUp() override {
        OutlookTest::SetUp();
        addItem(contacts, {{"FullName", "Anna \"Annie\" Smithers"}, {"User3", "SmiA234"}, {"User2", "MYOB12"}});
        addItem(contacts, {{"FullName", "Second Smithers"}, {"User3", "SmiA234"}, {"User2", "MYOB13"}});
        addItem(contacts, {{"FullName", "Never Saved"}, {"User3", "SavN001"}, {"User2", "MYOB99"}}, false);
    }
    // The FullName of what Find returns, or "(nothing)".
    std::string found(const std::string& filter) {
        vb::Variant v = find(contacts, filter);
        EXPECT_TRUE(v.isObject()) << filter;
        Obj item = objectOf(v);
        return item ? text(item, "FullName") : "(nothing)";
    }
};

TEST_F(OutlookFind, AnswersTheExportsFilters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[FullName] = \"Anna \"\"Annie\"\" Smithers\"", "Anna \"Annie\" Smithers"},  // quotes doubled
        {"[fullname] = \"ANNA \"\"ANNIE\"\" SMITHERS\"", "Anna \"Annie\" Smithers"},  // letter case
        {"[User3] = \"SmiA234\"", "Anna \"Annie\" Smithers"},                         // the first match
        {"[User3] = \"smia234\"", "Anna \"Annie\" Smithers"},
        {"[User2] = \"MYOB13\"", "Second Smithers"},
        {"[User3] = \"SavN001\"", "(nothing)"},                                     // unsaved items
        {"[FullName] = \"Never Saved\"", "(nothing)"},
        {"[User3] = \"NoOne\"", "(nothing)"},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(found(filter), expected) << filter;
}

TEST_F(OutlookFind, NothingIsANullObjectThatCannotBeUsed) {
    vb::Variant none = find(contacts, "[User3] = \"NoOne\"");
    ASSERT_TRUE(none.isObject());
    EXPECT_EQ(none.object(), nullptr);
    expectVbError(vb::err::ObjectNotSet, [&] { com::get(none.object(), "FullName"); });
}

TEST_F(OutlookFind, RefusesFiltersItCannotAnswer) {
    expectVbError(5, [&] { find(contacts, "FullName = Anna"); });
    expectVbError(5, [&] { find(contacts, "[FullName] = \"Anna \"Annie\" Smithers\""); });  // quotes not doubled
    expectVbError(5, [&] { find(contacts, "[CompanyName] = \"Acme\""); });
    expectVbError(vb::err::NotSupported, [&] { find(contacts, "[Nickname] = \"x\""); });
}

TEST_F(OutlookFind, AFoundItemSavedAgainIsUpdatedInPlace) {
    Obj item = objectOf(find(contacts, "[User2] = \"MYOB13\""));
    com::let(item.get(), "FullName", "Renamed Smithers");
    com::let(item.get(), "User3", "SmiR555");
    com::call(item.get(), "Save");
    EXPECT_EQ(com::get(getObject(contacts, "Items").get(), "Count").toLong(), 2);
    EXPECT_EQ(itemFiles(contactsDir).size(), 2u);
    EXPECT_EQ(found("[User3] = \"SmiR555\""), "Renamed Smithers");
    EXPECT_EQ(found("[FullName] = \"Second Smithers\""), "(nothing)");
    EXPECT_EQ(found("[User3] = \"SmiA234\""), "Anna \"Annie\" Smithers");
}

TEST_F(OutlookFind, AFreshStartSeesCardsOtherProgramsWrote) {
    {
        std::ofstream out(contactsDir / "written-elsewhere.vcf", std::ios::binary);
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:written-elsewhere\r\nFN:Outside Writer\r\n"
               "N:Writer;Outside;;;\r\nX-TESSALINE-USER3:WriO001\r\nEND:VCARD\r\n";
    }
    // The open folder answers from the index it built; only a fresh start reads the directory again,
    // which shows that releasing every object really lets the store go.
    EXPECT_EQ(found("[User3] = \"WriO001\""), "(nothing)");
    reopen();
    EXPECT_EQ(found("[User3] = \"WriO001\""), "Outside Writer");
}

// FindNext walks every match of the last Find of the same Items, in the order Find takes, and
// then gives Nothing; a new Find starts over, and without a Find there is nothing to go on with.
TEST_F(OutlookFind, FindNextWalksEveryMatchOfTheLastFind) {
    addItem(contacts, {{"FullName", "Third Smithers"}, {"User3", "smia234"}});
    Obj items = getObject(contacts, "Items");
    const auto fullName = [](const vb::Variant& v) { return v.object() ? text(objectOf(v), "FullName") : "(nothing)"; };
    EXPECT_EQ(fullName(com::call(items.get(), "FindNext")), "(nothing)");

    std::vector<std::string> walked{fullName(com::call(items.get(), "Find", {"[User3] = \"SmiA234\""}))};
    for (int i = 0; i < 3; ++i) walked.push_back(fullName(com::call(items.get(), "FindNext")));
    EXPECT_EQ(walked, (std::vector<std::string>{"Anna \"Annie\" Smithers", "Second Smithers", "Third Smithers",
                                                "(nothing)"}));
    EXPECT_EQ(fullName(com::call(items.get(), "FindNext")), "(nothing)");

    EXPECT_EQ(fullName(com::call(items.get(), "Find", {"[User2] = \"MYOB13\""})), "Second Smithers");
    EXPECT_EQ(fullName(com::call(items.get(), "FindNext")), "(nothing)");
    EXPECT_EQ(fullName(com::call(items.get(), "Find", {"[User3] = \"NoOne\""})), "(nothing)");
    EXPECT_EQ(fullName(com::call(items.get(), "FindNext")), "(nothing)");
    // A Find that fails ends the search before it as well.
    EXPECT_EQ(fullName(com::call(items.get(), "Find", {"[User3] = \"SmiA234\""})), "Anna \"Annie\" Smithers");
    expectVbError(5, [&] { com::call(items.get(), "Find", {"[CompanyName] = \"Acme\""}); });
    EXPECT_EQ(fullName(com::call(items.get(), "FindNext")), "(nothing)");
}

// An Items that passes over its own saves finds only what was saved through other objects:
// items it added or found and then saved are passed over by Find and FindNext alike, and only
// while the setting holds.
TEST_F(OutlookFind, AnItemsThatPassesOverItsSavesFindsOnlyOthers) {
    addItem(contacts, {{"FullName", "Third Smithers"}, {"User3", "smia234"}});
    Obj items = getObject(contacts, "Items");
    const auto fullName = [](const vb::Variant& v) { return v.object() ? text(objectOf(v), "FullName") : "(nothing)"; };
    EXPECT_FALSE(com::get(items.get(), "PassOverSaved").toBool());
    com::let(items.get(), "PassOverSaved", vb::Variant(true));
    EXPECT_TRUE(com::get(items.get(), "PassOverSaved").toBool());

    // One saved again through a found item, one new through Add.
    Obj second = objectOf(com::call(items.get(), "Find", {"[FullName] = \"Second Smithers\""}));
    com::call(second.get(), "Save");
    Obj added = callObject(items, "Add", {2});
    com::let(added.get(), "FullName", vb::Variant("Fourth Smithers"));
    com::let(added.get(), "User3", vb::Variant("SmiA234"));
    com::call(added.get(), "Save");

    std::vector<std::string> walked{fullName(com::call(items.get(), "Find", {"[User3] = \"SmiA234\""}))};
    for (int i = 0; i < 2; ++i) walked.push_back(fullName(com::call(items.get(), "FindNext")));
    EXPECT_EQ(walked, (std::vector<std::string>{"Anna \"Annie\" Smithers", "Third Smithers", "(nothing)"}));
    EXPECT_EQ(fullName(com::call(items.get(), "Find", {"[FullName] = \"Second Smithers\""})), "(nothing)");

    // Another Items of the folder passes over nothing; nor does this one once told not to.
    EXPECT_EQ(fullName(com::call(getObject(contacts, "Items").get(), "Find", {"[FullName] = \"Fourth Smithers\""})),
              "Fourth Smithers");
    com::let(items.get(), "PassOverSaved", vb::Variant(false));
    EXPECT_EQ(fullName(com::call(items.get(), "Find", {"[FullName] = \"Second Smithers\""})), "Second Smithers");
}

// EntryID tells stored items apart: empty until the first save, then the same for every object
// of that item (found, walked or saved again), different for every other item, and read-only.
TEST_F(OutlookFind, EntryIdIsTheStoredItemsIdentity) {
    Obj item = addItem(contacts, {{"FullName", "New Smithers"}}, false);
    EXPECT_EQ(text(item, "EntryID"), "");
    com::call(item.get(), "Save");
    const std::string id = text(item, "EntryID");
    EXPECT_FALSE(id.empty());
    com::let(item.get(), "User3", "NewS001");
    com::call(item.get(), "Save");
    EXPECT_EQ(text(item, "EntryID"), id);
    EXPECT_EQ(text(objectOf(find(contacts, "[User3] = \"NewS001\"")), "EntryID"), id);

    std::set<std::string> ids;
    for (const vb::Variant& v : com::enumerate(getObject(contacts, "Items").get())) ids.insert(text(objectOf(v), "EntryID"));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.contains(id));
    expectVbError(vb::err::NotSupported, [&] { com::let(item.get(), "EntryID", "other"); });
}

TEST_F(OutlookFind, ItemsCanBeWalked) {
    Obj items = getObject(contacts, "Items");
    std::vector<std::string> names;
    for (const vb::Variant& v : com::enumerate(items.get())) names.push_back(text(objectOf(v), "FullName"));
    EXPECT_EQ(names, (std::vector<std::string>{"Anna \"Annie\" Smithers", "Second Smithers"}));
    EXPECT_EQ(text(objectOf(com::getDefault(items.get(), {2})), "FullName"), "Second Smithers");
    expectVbError(vb::err::SubscriptOutOfRange, [&] { com::getDefault(items.get(), {3}); });
}

}  // namespace
}  // namespace contactstore::outlook_test
