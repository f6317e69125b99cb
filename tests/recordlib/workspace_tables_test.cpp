// The nine workspace tables over a real workspace: the exact statements each sends, the key
// read back after Add, which key value selects the row in Update, Null refused with each
// property's source and label, Remove with a blank filter, Item by position and by key.

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "com/create.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"
#include "workspace_tables.hpp"

namespace {

using namespace tessadeck::workspace;
using testenv::expectVbError;
using Statements = std::vector<std::string>;

// The fixture adds nothing. Each test gets a fresh workspace, the recorded statements, and the
// rows and execute helpers that bypass recording.
class WorkspaceTables : public recordlibtest::WorkspaceTest {};

// ---- Contacts ---------------------------------------------------------------------------

TEST_F(WorkspaceTables, ContactsAddReadsTheKeyBackAndUpdateSelectsByTheCurrentKey) {
    auto contacts = com::make<ContactsCollection>();
    com::ComPtr<_clsContacts> ann = com::make<ContactsRecord>()->self();
    ann->let_FirstName("Ann");
    ann->let_LastName("O'Neil");
    ann->let_CategoryID1(7);
    ann->let_AccountNumber("0042");
    ASSERT_TRUE(contacts->Add(ann));
    // Only the properties that were set appear in the INSERT, and the key is then learnt from a
    // MAX query. The comparison is literal, including the leading spaces in both lists.
    EXPECT_EQ(sent(), (Statements{"INSERT INTO Contacts (  FirstName, LastName, CategoryID1, AccountNumber) "
                                  "VALUES(  'Ann', 'O''Neil', 7, '0042')",
                                  "SELECT MAX(ContactID) FROM Contacts"}));
    // In an empty table the MAX query returns 1, and that value becomes the record's ContactID.
    EXPECT_EQ(ann->get_ContactID(), vb::Variant(1));
    EXPECT_EQ(contacts->get_Item(vb::Variant("1")), ann);
    // A text key and a position both reach the same record in a one-record collection.
    EXPECT_EQ(contacts->get_Item(vb::Variant(1)), ann);

    ann->let_Salutation("Dr");
    EXPECT_TRUE(ann->Update());
    // The UPDATE lists the set columns in its own order, with Salutation after CategoryID1. It
    // selects by the current ContactID in the form "ContactID =1;".
    EXPECT_EQ(sent(), (Statements{"UPDATE Contacts SET FirstName = 'Ann', LastName = 'O''Neil', CategoryID1 = 7, "
                                  "Salutation = 'Dr', AccountNumber = '0042'  WHERE 1 = 1 AND ContactID =1;"}));
    EXPECT_EQ(rows("SELECT Salutation, AccountNumber FROM Contacts WHERE ContactID = 1"),
              (std::vector<std::vector<std::string>>{{"Dr", "0042"}}));

    // A current key no row has: nothing changes, and Update still succeeds.
    ann->let_ContactID(99);
    ann->let_Salutation("Prof");
    // The UPDATE with key 99 matches no row and still returns true. The row keeps "Dr".
    EXPECT_TRUE(ann->Update());
    EXPECT_EQ(rows("SELECT Salutation FROM Contacts")[0][0], "Dr");
}

TEST_F(WorkspaceTables, ContactsRefreshReadsNullTextAsEmptyAndNullNumbersAsUnset) {
    execute("INSERT INTO Contacts (FirstName, CategoryID1) VALUES('Bo', 3)");
    // At this point only Bo's row exists, so only Bo gets the Null. Cy, inserted afterwards, keeps
    // the default.
    execute("UPDATE Contacts SET CategoryID2 = Null");  // the schema's default is 0
    execute("INSERT INTO Contacts (FirstName) VALUES('Cy')");
    auto contacts = com::make<ContactsCollection>();
    contacts->let_RefreshFilter("ContactID = 1");
    contacts->Refresh();
    // Refresh selects all 16 columns and appends the filter after WHERE.
    EXPECT_EQ(sent(), (Statements{"SELECT ContactID, FirstName, MiddleName, LastName, Salutation, CategoryID1, "
                                  "CategoryID2, Inactive, Individual, Occupation, Identification, AccountName, "
                                  "AccountNumber, AccountBSB, ClientType, ClientNotes FROM Contacts WHERE ContactID = 1"}));
    ASSERT_EQ(contacts->get_Count(), 1);
    auto bo = contacts->get_Item(vb::Variant("1"));
    EXPECT_EQ(bo->get_FirstName(), vb::Variant("Bo"));
    // Bo's LastName was never set, so the Null loads as "".
    EXPECT_EQ(bo->get_LastName(), vb::Variant(""));
    EXPECT_EQ(bo->get_CategoryID1(), vb::Variant(3));
    EXPECT_TRUE(bo->get_CategoryID2().isEmpty());
    // An Update of the loaded record leaves the Null column out.
    sent();
    bo->Update();
    // Empty text and Empty numbers are both left out. Here LastName and CategoryID2 are absent and
    // only FirstName and CategoryID1 are written.
    EXPECT_EQ(sent(), (Statements{"UPDATE Contacts SET FirstName = 'Bo', CategoryID1 = 3  WHERE 1 = 1 AND ContactID =1;"}));
    EXPECT_EQ(rows("SELECT CategoryID2 FROM Contacts WHERE ContactID = 1")[0][0], "<Null>");
}

TEST_F(WorkspaceTables, ContactsRemoveRefusesABlankFilterAndReloadsAfterDeleting) {
    execute("INSERT INTO Contacts (FirstName) VALUES('Bo')");
    execute("INSERT INTO Contacts (FirstName) VALUES('Cy')");
    auto contacts = com::make<ContactsCollection>();
    EXPECT_FALSE(contacts->Remove("   "));
    EXPECT_FALSE(contacts->Remove(""));
    // Blank and whitespace-only filters return false and send nothing at all.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(contacts->Remove("ContactID = 1"));
    const Statements statements = sent();
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], "DELETE FROM Contacts WHERE ContactID = 1");
    // The reload uses the collection's own RefreshFilter, which is empty here, so the query ends
    // at "FROM Contacts " with no WHERE. The last 14 characters are compared.
    EXPECT_EQ(statements[1].substr(statements[1].size() - 14), "FROM Contacts ");  // no filter: every contact
    ASSERT_EQ(contacts->get_Count(), 1);
    // After the delete, the reload leaves Cy at position 1.
    EXPECT_EQ(contacts->get_Item(vb::Variant(1))->get_FirstName(), vb::Variant("Cy"));
}

TEST_F(WorkspaceTables, ContactsRefusedStatementsCarryTheirLabels) {
    auto contacts = com::make<ContactsCollection>();
    com::ComPtr<_clsContacts> empty = com::make<ContactsRecord>()->self();
    try {
        // With nothing set, Add sends an INSERT with empty lists. The engine refuses it, the error
        // carries the Add label, and the collection stays empty.
        contacts->Add(empty);
        ADD_FAILURE() << "an insert of nothing was accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(" (clsContactsColl.Add)")) << e.source();
    }
    EXPECT_EQ(sent(), (Statements{"INSERT INTO Contacts () VALUES()"}));
    EXPECT_EQ(contacts->get_Count(), 0);

    empty->let_FirstName("Ann");  // no ContactID: the key piece has no value
    try {
        empty->Update();
        ADD_FAILURE() << "an update without a key was accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(" (clsContact.Update)")) << e.source();
    }
    // Without a ContactID, the key clause ends in "=;". That statement is refused with the Update
    // label.
    EXPECT_EQ(sent(), (Statements{"UPDATE Contacts SET FirstName = 'Ann'  WHERE 1 = 1 AND ContactID =;"}));

    contacts->let_RefreshFilter("   ");
    try {
        // A whitespace-only filter is refused with the Refresh label, and Count stays 0.
        contacts->Refresh();
        ADD_FAILURE() << "a blank filter was accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(" (clsContactsColl.Refresh)")) << e.source();
    }
    EXPECT_EQ(contacts->get_Count(), 0);
}

TEST_F(WorkspaceTables, ANumberColumnGivenTextIsRefusedBeforeAnythingIsSent) {
    com::ComPtr<_clsContacts> c = com::make<ContactsRecord>()->self();
    c->let_ContactID(vb::Variant("1; DELETE FROM Contacts"));
    c->let_FirstName("Ann");
    // Text placed in the number key is refused with error 13 while the statement is being built,
    // so nothing reaches the workspace.
    expectVbError(13, [&] { c->Update(); });
    EXPECT_TRUE(sent().empty());
}

// ---- ContactOpts --------------------------------------------------------------------------

TEST_F(WorkspaceTables, ContactOptsAddUsesTheGivenKeyAndUpdateTheLoadedKey) {
    auto opts = com::make<ContactOptsCollection>();
    com::ComPtr<_clsContactOpts> o = com::make<ContactOptsRecord>()->self();
    o->let_AddressTagID(1);
    o->let_PhoneTagID(2);
    o->let_DispPhoneID1(2);
    o->let_ContactID(5);
    ASSERT_TRUE(opts->Add(o));
    // Here the key is supplied, not generated. ContactID is written as a column and then confirmed
    // by selecting that key, not by MAX.
    EXPECT_EQ(sent(), (Statements{"INSERT INTO ContactOpts (AddressTagID, PhoneTagID, DispPhoneID1, ContactID) "
                                  "VALUES(1, 2, 2, 5)",
                                  "SELECT ContactID FROM ContactOpts WHERE ContactID = 5"}));
    EXPECT_EQ(opts->get_Item(vb::Variant("5")), o);

    // Never loaded: no loaded key, so the statement has none and is refused.
    try {
        o->Update();
        ADD_FAILURE() << "an update without a loaded key was accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(" (clsOptions.Update)")) << e.source();
    }
    // A record that was never loaded has no loaded key. ContactID is left out of SET, the key
    // clause is empty, and the statement is refused with the Update label.
    EXPECT_EQ(sent(), (Statements{"UPDATE ContactOpts SET AddressTagID = 1, PhoneTagID = 2, DispPhoneID1 = 2  "
                                  "WHERE 1 = 1 AND ContactID =  "}));

    opts->Refresh();
    auto loaded = opts->get_Item(vb::Variant(1));
    loaded->let_ContactID(6);
    loaded->let_ViewExpand("It's open");
    sent();
    // The loaded ContactID was changed to 6, but the UPDATE still selects by the loaded 5 and does
    // not write ContactID. The apostrophe in ViewExpand is doubled.
    EXPECT_TRUE(loaded->Update());
    // The columns left out by Add hold the schema's default 0, which is loaded and written back.
    EXPECT_EQ(sent(), (Statements{"UPDATE ContactOpts SET AddressTagID = 1, ViewExpand = 'It''s open', PhoneTagID = 2, "
                                  "EmailTagID = 0, DispAddressID = 0, DispPhoneID1 = 2, DispPhoneID2 = 0  "
                                  "WHERE 1 = 1 AND ContactID = 5 "}));
    // The row keeps key 5 and takes the new text.
    EXPECT_EQ(rows("SELECT ContactID, ViewExpand FROM ContactOpts"),
              (std::vector<std::vector<std::string>>{{"5", "It's open"}}));
}

TEST_F(WorkspaceTables, ContactOptsRefusesASecondRowForOneContact) {
    auto opts = com::make<ContactOptsCollection>();
    for (int round = 0; round < 2; ++round) {
        // Each round builds a fresh record with the same key 5. Only the first Add is accepted.
        com::ComPtr<_clsContactOpts> o = com::make<ContactOptsRecord>()->self();
        o->let_ContactID(5);
        if (round == 0) {
            EXPECT_TRUE(opts->Add(o));
        } else {
            try {
                opts->Add(o);
                ADD_FAILURE() << "a repeated key was accepted";
            } catch (const vb::Error& e) {
                EXPECT_TRUE(e.source().ends_with(" (clsContactOptsColl.Add)")) << e.source();
            }
        }
    }
    // The refused Add leaves the collection with only the first record.
    EXPECT_EQ(opts->get_Count(), 1);
}

// ---- Addresses ----------------------------------------------------------------------------

TEST_F(WorkspaceTables, AddressesWriteInTheirOwnOrdersAndUpdateByTheCurrentKey) {
    auto addresses = com::make<AddressesCollection>();
    com::ComPtr<_clsAddresses> a = com::make<AddressesRecord>()->self();
    a->let_AddressID(77);  // replaced by the new row's key, never written
    a->let_Street("1 O'Hara Lane");
    a->let_Mailing("YES");
    a->let_City("Perth");
    a->let_Zip("6000");
    a->let_Country("Australia");
    a->let_ContactID(3);
    a->let_AddressTagID(1);
    ASSERT_TRUE(addresses->Add(a));
    // The INSERT writes its columns in its own order, not in the order they were set, and it
    // leaves AddressID out.
    EXPECT_EQ(sent(), (Statements{"INSERT INTO Addresses (Street, City, Country, Zip, Mailing, ContactID, AddressTagID) "
                                  "VALUES('1 O''Hara Lane', 'Perth', 'Australia', '6000', 'YES', 3, 1)",
                                  "SELECT MAX(AddressID) FROM Addresses"}));
    EXPECT_EQ(a->get_AddressID(), vb::Variant(1));
    EXPECT_EQ(addresses->get_Item(vb::Variant("1")), a);

    a->let_City("Fremantle");
    EXPECT_TRUE(a->Update());
    // The UPDATE uses yet another column order and selects by the current AddressID, 1.
    EXPECT_EQ(sent(), (Statements{"UPDATE Addresses SET Street = '1 O''Hara Lane', City = 'Fremantle', Zip = '6000', "
                                  "Mailing = 'YES', Country = 'Australia', ContactID = 3, AddressTagID = 1  "
                                  "WHERE 1 = 1 AND AddressID = 1 "}));
    EXPECT_EQ(rows("SELECT City FROM Addresses")[0][0], "Fremantle");

    addresses->Refresh();
    // With no filter, the query ends at "FROM Addresses " with a trailing space.
    EXPECT_EQ(sent(), (Statements{"SELECT AddressID, Street, City, Country, Zip, Mailing, ContactID, AddressTagID "
                                  "FROM Addresses "}));
    EXPECT_EQ(addresses->get_Item(vb::Variant(1))->get_Street(), vb::Variant("1 O'Hara Lane"));
}

TEST_F(WorkspaceTables, AddressesRefreshPassesARefusedQueryOnWithoutALabel) {
    auto addresses = com::make<AddressesCollection>();
    addresses->let_RefreshFilter("ContactID = = 1");
    try {
        addresses->Refresh();
        ADD_FAILURE() << "a malformed filter was accepted";
    } catch (const vb::Error& e) {
        // The engine's refusal passes through unlabelled, so "(clsAddresses" appears nowhere in
        // the source.
        EXPECT_EQ(e.source().find("(clsAddresses"), std::string::npos) << e.source();
    }
    EXPECT_EQ(addresses->get_Count(), 0);

    // Remove reloads with the collection's own filter: here the refused one, so the reload's
    // error arrives with Remove's label after the row is deleted.
    execute("INSERT INTO Addresses (Street) VALUES('x')");
    try {
        addresses->Remove("AddressID = 1");
        ADD_FAILURE() << "the reload with a malformed filter was accepted";
    } catch (const vb::Error& e) {
        // The row is deleted first, and then the reload with the bad filter fails. Its error
        // carries the Delete label somewhere inside the source, and the source ends with ")".
        EXPECT_TRUE(e.source().ends_with(")") && e.source().find(" (clsAddresses.Delete)") != std::string::npos)
            << e.source();
    }
    // The delete took effect even though the call failed.
    EXPECT_TRUE(rows("SELECT AddressID FROM Addresses").empty());
}

// ---- Phones and Emails ----------------------------------------------------------------------

struct PhoneLikeCase {
    const char* name;
    std::function<com::ComPtr<com::IDispatch>()> makeCollection;
    std::function<com::ComPtr<com::IDispatch>()> makeRecord;
    // text names the number or address column, key the generated key, tag the tag column, and
    // table the table. updateLabel is the suffix expected on a refused Update.
    const char *text, *key, *tag, *table;
    const char* updateLabel;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const PhoneLikeCase& c) { return os << c.name; }

class PhoneLikeTables : public recordlibtest::WorkspaceTest, public ::testing::WithParamInterface<PhoneLikeCase> {};

TEST_P(PhoneLikeTables, AddLeavesTheLoadedKeyEmptyAndUpdateSelectsByTheLoadedKey) {
    const PhoneLikeCase& c = GetParam();
    const std::string text = c.text, key = c.key, tag = c.tag, table = c.table;
    auto coll = c.makeCollection();
    auto rec = c.makeRecord();
    // Properties are set by name, so one test body serves both tables.
    com::let(rec.get(), text, vb::Variant("555 O'Brien"));
    com::let(rec.get(), "ContactID", vb::Variant(12));
    com::let(rec.get(), tag, vb::Variant(2));
    // The record is passed to Add as an object Variant.
    vb::Variant recArg(rec.get());
    std::vector<vb::Variant> args{recArg};
    EXPECT_EQ(com::call(coll.get(), "Add", args), vb::Variant(true));
    EXPECT_EQ(sent(), (Statements{"INSERT INTO " + table + " (" + text + ", ContactID, " + tag + ") VALUES('555 O''Brien', 12, 2)",
                                  "SELECT MAX(" + key + ") FROM " + table}));
    // The key comes back from the MAX query: 1 in an empty table.
    EXPECT_EQ(com::get(rec.get(), key), vb::Variant(1));
    // Item by text key returns the very object that was added.
    EXPECT_EQ(com::get(coll.get(), "Item", {vb::Variant("1")}).object(), rec.get());

    // The key came from Add, not from loading: the statement has no key value.
    try {
        com::call(rec.get(), "Update");
        ADD_FAILURE() << "an update without a loaded key was accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(c.updateLabel)) << e.source();
    }
    // The key came from Add, so the key clause is empty and the statement is refused with the
    // row's label.
    EXPECT_EQ(sent(), (Statements{"UPDATE " + table + " SET " + text + " = '555 O''Brien', ContactID = 12, " + tag +
                                  " = 2  WHERE 1 = 1 AND " + key + " =  "}));

    com::call(coll.get(), "Refresh");
    // Refresh selects the key first, followed by the remaining columns.
    EXPECT_EQ(sent(), (Statements{"SELECT " + key + ", " + text + ", ContactID, " + tag + " FROM " + table + " "}));
    auto loaded = com::get(coll.get(), "Item", {vb::Variant(1)});
    com::let(loaded.object(), key, vb::Variant(40));  // changed after loading: never written
    com::let(loaded.object(), text, vb::Variant("555 123"));
    EXPECT_EQ(com::call(loaded.object(), "Update"), vb::Variant(true));
    EXPECT_EQ(sent(), (Statements{"UPDATE " + table + " SET " + text + " = '555 123', ContactID = 12, " + tag +
                                  " = 2  WHERE 1 = 1 AND " + key + " = 1 "}));
    EXPECT_EQ(rows("SELECT " + key + ", " + text + " FROM " + table),
              (std::vector<std::vector<std::string>>{{"1", "555 123"}}));
}

// Runs the same body over Phones and Emails. caseName names each instance.
INSTANTIATE_TEST_SUITE_P(
    Tables, PhoneLikeTables,
    ::testing::Values(
        PhoneLikeCase{"Phones", [] { return com::ComPtr<com::IDispatch>(com::make<PhonesCollection>()->self()); },
                      [] { return com::ComPtr<com::IDispatch>(com::make<PhonesRecord>()->self()); }, "PhoneNum",
                      "PhoneID", "PhoneTagID", "Phones", " (clsPhone.Update)"},
        PhoneLikeCase{"Emails", [] { return com::ComPtr<com::IDispatch>(com::make<EmailsCollection>()->self()); },
                      [] { return com::ComPtr<com::IDispatch>(com::make<EmailsRecord>()->self()); }, "EmailAddr",
                      "EmailID", "EmailTagID", "Emails", " (clsEmail.Update)"}),
    recordlibtest::caseName);

// ---- Tags -------------------------------------------------------------------------------

TEST_F(WorkspaceTables, SeededTagsGetIdsOneToFiveAndComeBackInSeedingOrder) {
    const std::vector<std::string> addressTags{"Home Street Address", "Work Street Address", "Post Box Address",
                                               "Head Office Address", "Other Address"};
    const std::vector<std::string> phoneTags{"Home", "Work", "Fax", "Mobile", "Other"};
    {
        // The seeding collections go out of scope at the end of this block. The reads below use
        // fresh collections that load only through Refresh.
        auto seeding = com::make<AddressTagsCollection>();
        for (const auto& text : addressTags) {
            com::ComPtr<_clsAddressTags> tag = com::make<AddressTagsRecord>()->self();
            tag->let_AddressTagString(text);
            tag->let_Locked("YES");
            seeding->Add(tag);
        }
        auto phones = com::make<PhoneTagsCollection>();
        for (const auto& text : phoneTags) {
            com::ComPtr<_clsPhoneTags> tag = com::make<PhoneTagsRecord>()->self();
            tag->let_PhoneTagString(text);
            tag->let_Locked("YES");
            phones->Add(tag);
        }
    }
    const Statements seeded = sent();
    // Ten adds, each sending an INSERT and a MAX query, make 20 statements. Index 10 is the first
    // phone tag.
    ASSERT_EQ(seeded.size(), 20u);
    EXPECT_EQ(seeded[0], "INSERT INTO AddressTags (AddressTagString, Locked) VALUES('Home Street Address', 'YES')");
    EXPECT_EQ(seeded[1], "SELECT MAX(AddressTagID) FROM AddressTags");
    EXPECT_EQ(seeded[10], "INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('Home', 'YES')");

    auto address = com::make<AddressTagsCollection>();
    address->Refresh();
    // With no filter or sort order, the query ends at "FROM AddressTags ".
    EXPECT_EQ(sent(), (Statements{"SELECT AddressTagID, AddressTagString, Locked FROM AddressTags "}));
    auto phone = com::make<PhoneTagsCollection>();
    phone->Refresh();
    ASSERT_EQ(address->get_Count(), 5);
    ASSERT_EQ(phone->get_Count(), 5);
    for (int32_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(address->get_Item(vb::Variant(i))->get_AddressTagID(), vb::Variant(i));
        EXPECT_EQ(address->get_Item(vb::Variant(i))->get_AddressTagString(), vb::Variant(addressTags[i - 1]));
        // A text key and a position reach the same tag, because the ids 1 to 5 match the seeding
        // order.
        EXPECT_EQ(address->get_Item(vb::Variant(std::to_string(i))), address->get_Item(vb::Variant(i)));
        EXPECT_EQ(phone->get_Item(vb::Variant(i))->get_PhoneTagID(), vb::Variant(i));
        EXPECT_EQ(phone->get_Item(vb::Variant(i))->get_PhoneTagString(), vb::Variant(phoneTags[i - 1]));
    }
}

TEST_F(WorkspaceTables, TagUpdateHangsOnTheCurrentIdAndSelectsByTheLoadedId) {
    execute("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('Home', 'YES')");
    execute("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('Work', 'YES')");
    execute("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('Post Box Address', 'YES')");
    auto tags = com::make<AddressTagsCollection>();
    tags->Refresh();
    auto box = tags->get_Item(vb::Variant("3"));
    sent();
    // An unchanged loaded tag writes its values back and selects by the loaded id, 3.
    EXPECT_TRUE(box->Update());
    EXPECT_EQ(sent(), (Statements{"UPDATE AddressTags SET AddressTagString = 'Post Box Address', Locked = 'YES'  "
                                  "WHERE 1 = 1 AND AddressTagID = 3 "}));

    // An empty Locked is written as NO, an empty text as ''; the changed id is never written.
    box->let_Locked("");
    box->let_AddressTagString("Owner's Box");
    box->let_AddressTagID(2);
    EXPECT_TRUE(box->Update());
    EXPECT_EQ(sent(), (Statements{"UPDATE AddressTags SET AddressTagString = 'Owner''s Box', Locked = 'NO'  "
                                  "WHERE 1 = 1 AND AddressTagID = 3 "}));
    // The row confirms that id 3 took the new text and NO.
    EXPECT_EQ(rows("SELECT AddressTagID, AddressTagString, Locked FROM AddressTags WHERE AddressTagID = 3"),
              (std::vector<std::vector<std::string>>{{"3", "Owner's Box", "NO"}}));

    // No current id: nothing is assigned and the cut bites into "SET ".
    box->let_AddressTagID("");
    try {
        box->Update();
        ADD_FAILURE() << "an update without an id was accepted";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.source().ends_with(" (clsAddressTags.Update)")) << e.source();
    }
    // The statement still selects by the loaded id, 3, and is refused with the Update label.
    EXPECT_EQ(sent(), (Statements{"UPDATE AddressTags SE  WHERE 1 = 1 AND AddressTagID = 3 "}));
}

TEST_F(WorkspaceTables, TagAddOfAnEmptyLockedLeavesTheColumnOutAndRemoveSendsTheFilterUntrimmed) {
    auto tags = com::make<AddressTagsCollection>();
    com::ComPtr<_clsAddressTags> tag = com::make<AddressTagsRecord>()->self();
    tag->let_AddressTagString("Owner's Office");
    ASSERT_TRUE(tags->Add(tag));
    // Locked was never set, so its column is left out of the INSERT.
    EXPECT_EQ(sent().at(0), "INSERT INTO AddressTags (AddressTagString) VALUES('Owner''s Office')");
    EXPECT_TRUE(tags->get_Item(vb::Variant(1))->get_AddressTagID() == vb::Variant(1));

    tags->let_SortOrder("AddressTagString");
    EXPECT_TRUE(tags->Remove(" AddressTagID = 9"));
    // The filter goes in verbatim after "WHERE ", leading space included. Removing a row that does
    // not exist still returns true. The reload has no filter, so " ORDER BY" follows the trailing
    // space, which gives a double space.
    EXPECT_EQ(sent(), (Statements{"DELETE FROM AddressTags WHERE  AddressTagID = 9",
                                  "SELECT AddressTagID, AddressTagString, Locked FROM AddressTags  ORDER BY AddressTagString"}));
    tags->let_RefreshFilter("AddressTagID > 2");
    tags->Refresh();
    // With a filter, the WHERE clause comes first and " ORDER BY" follows.
    EXPECT_EQ(sent(), (Statements{"SELECT AddressTagID, AddressTagString, Locked FROM AddressTags WHERE AddressTagID > 2 "
                                  "ORDER BY AddressTagString"}));
}

struct PrivateTagCase {
    const char* name;
    std::function<com::ComPtr<com::IDispatch>()> makeCollection;
    std::function<com::ComPtr<com::IDispatch>()> makeRecord;
    // id names the generated key column, text the tag text column, and table the table.
    const char *id, *text, *table;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const PrivateTagCase& c) { return os << c.name; }

class PrivateTagTables : public recordlibtest::WorkspaceTest, public ::testing::WithParamInterface<PrivateTagCase> {};

TEST_P(PrivateTagTables, AddRefreshAndUpdateFollowTheTagFamily) {
    const PrivateTagCase& c = GetParam();
    const std::string id = c.id, text = c.text, table = c.table;
    auto coll = c.makeCollection();
    auto rec = c.makeRecord();
    com::let(rec.get(), text, vb::Variant("Trade"));
    com::let(rec.get(), "Locked", vb::Variant("YES"));
    std::vector<vb::Variant> args{vb::Variant(rec.get())};
    // The result of Add is not checked here. The statement comparison below covers it.
    com::call(coll.get(), "Add", args);
    EXPECT_EQ(sent(), (Statements{"INSERT INTO " + table + " (" + text + ", Locked) VALUES('Trade', 'YES')",
                                  "SELECT MAX(" + id + ") FROM " + table}));
    com::call(coll.get(), "Refresh");
    EXPECT_EQ(sent(), (Statements{"SELECT " + id + ", " + text + ", Locked FROM " + table + " "}));
    auto loaded = com::get(coll.get(), "Item", {vb::Variant("1")});
    com::let(loaded.object(), "Locked", vb::Variant(""));
    com::call(loaded.object(), "Update");
    // The empty Locked is written as NO, and the UPDATE selects by the loaded id, 1.
    EXPECT_EQ(sent(), (Statements{"UPDATE " + table + " SET " + text + " = 'Trade', Locked = 'NO'  WHERE 1 = 1 AND " +
                                  id + " = 1 "}));
}

// Runs the same body over CategoryTags and EmailTags. caseName names each instance.
INSTANTIATE_TEST_SUITE_P(
    Tables, PrivateTagTables,
    ::testing::Values(
        PrivateTagCase{"CategoryTags",
                       [] { return com::ComPtr<com::IDispatch>(com::make<CategoryTagsCollection>()->self()); },
                       [] { return com::ComPtr<com::IDispatch>(com::make<CategoryTagsRecord>()->self()); },
                       "CategoryID", "CategoryTagString", "CategoryTags"},
        PrivateTagCase{"EmailTags",
                       [] { return com::ComPtr<com::IDispatch>(com::make<EmailTagsCollection>()->self()); },
                       [] { return com::ComPtr<com::IDispatch>(com::make<EmailTagsRecord>()->self()); }, "EmailTagID",
                       "EmailTagString", "EmailTags"}),
    recordlibtest::caseName);

}  // namespace

namespace {

// Every workspace record class lists its properties as its decl lists its columns, so Add
// reads and writes its records through their state (the statements above are what that sends).
TEST(WorkspaceTableClasses, PropertiesAreTheirDeclsColumns) {
    using tessadeck::frame::propertiesAreColumns;
    // propertiesAreColumns compares a record class's properties with the columns of the decl it is
    // given. Each record is checked against its own decl.
    EXPECT_TRUE(propertiesAreColumns<ContactsRecord>(ContactsDecl()));
    EXPECT_TRUE(propertiesAreColumns<ContactOptsRecord>(ContactOptsDecl()));
    EXPECT_TRUE(propertiesAreColumns<AddressesRecord>(AddressesDecl()));
    EXPECT_TRUE(propertiesAreColumns<PhonesRecord>(PhonesDecl()));
    EXPECT_TRUE(propertiesAreColumns<EmailsRecord>(EmailsDecl()));
    EXPECT_TRUE(propertiesAreColumns<AddressTagsRecord>(AddressTagsDecl()));
    EXPECT_TRUE(propertiesAreColumns<PhoneTagsRecord>(PhoneTagsDecl()));
    EXPECT_TRUE(propertiesAreColumns<CategoryTagsRecord>(CategoryTagsDecl()));
    EXPECT_TRUE(propertiesAreColumns<EmailTagsRecord>(EmailTagsDecl()));
    // A decl from another table must not match, which shows the check can fail.
    EXPECT_FALSE(propertiesAreColumns<ContactsRecord>(PhonesDecl()));
}

}  // namespace
