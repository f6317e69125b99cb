// Table, field and index definitions: stored as given and read back exactly, checked as Jet
// checks them.
#include <gtest/gtest.h>

#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using testenv::expectVbError;

// User tables are listed in creation order, not by name. The catalog table is not among them, and
// looking it up raises 3265. Lookup ignores letter case but returns the stored name.
TEST_F(WorkspaceTest, TableDefsListUserTablesInCreationOrder) {
    std::vector<std::string> names;
    for (const auto& t : db->TableDefs()) names.push_back(t->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Account Types", "Contacts", "ContactOpts", "Transactions",
                                               "Miscellaneous", "Managers"}));
    expectVbError(3265, [&] { db->tableDef("MSysTessalineDb"); }, "DAO.Database", "Item not found in this collection.");
    EXPECT_EQ(db->tableDef("account types")->Name(), "Account Types");
}

TEST_F(WorkspaceTest, FieldDefinitionsReadBackExactly) {
    auto fields = db->tableDef("Account Types")->Fields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->Name(), "AccountTypeID");
    EXPECT_EQ(fields[0]->OrdinalPosition(), 0);
    EXPECT_EQ(fields[0]->Attributes(), 17);
    EXPECT_EQ(fields[0]->Type(), dao::dbLong);
    EXPECT_EQ(fields[1]->OrdinalPosition(), 1);
    EXPECT_EQ(fields[1]->Size(), 50);
    EXPECT_EQ(fields[1]->Attributes(), 2);
    EXPECT_FALSE(fields[1]->AllowZeroLength());

    auto tx = db->tableDef("Transactions")->Fields();
    EXPECT_EQ(tx[1]->Name(), "Debit");
    EXPECT_EQ(tx[1]->Type(), dao::dbCurrency);
    // DefaultValue and ValidationRule come back as the stored text, and an empty string means no
    // default.
    EXPECT_EQ(tx[1]->DefaultValue(), "0");
    EXPECT_EQ(tx[1]->ValidationRule(), "Is Not Null");
    EXPECT_EQ(tx[1]->ValidationText(), "You must enter a value for this field.");
    // Required is separate from the Is Not Null rule: Debit has the rule but is not Required.
    EXPECT_FALSE(tx[1]->Required());
    EXPECT_EQ(tx[3]->DefaultValue(), "");

    auto contacts = db->tableDef("Contacts")->Fields();
    EXPECT_TRUE(contacts[0]->Required());
    EXPECT_EQ(contacts[4]->Type(), dao::dbMemo);

    auto opts = db->tableDef("ContactOpts")->Fields();
    EXPECT_EQ(opts[1]->OrdinalPosition(), 8);  // gaps kept
}

// Each of these four tables has its own index named PrimaryKey, so index names need only be unique
// within a table.
TEST_F(WorkspaceTest, IndexNamesArePerTable) {
    for (const char* table : {"Contacts", "ContactOpts", "Transactions", "Miscellaneous"}) {
        auto indexes = db->tableDef(table)->Indexes();
        auto pk = std::find_if(indexes.begin(), indexes.end(), [](const auto& i) { return i->Name() == "PrimaryKey"; });
        ASSERT_NE(pk, indexes.end()) << table;
        EXPECT_TRUE((*pk)->Primary());
        EXPECT_TRUE((*pk)->Unique());
        EXPECT_TRUE((*pk)->Required());
        EXPECT_FALSE((*pk)->IgnoreNulls());
        EXPECT_FALSE((*pk)->Clustered());
    }
    auto misc = db->tableDef("Miscellaneous")->Indexes();
    // Miscellaneous has three indexes, listed in stored order, and only the DatabaseVersion index
    // is unique.
    ASSERT_EQ(misc.size(), 3u);
    EXPECT_EQ(misc[0]->Name(), "DatabaseVersion");
    EXPECT_TRUE(misc[0]->Unique());
    EXPECT_FALSE(misc[0]->Primary());
    EXPECT_EQ(misc[0]->FieldNames(), std::vector<std::string>{"DatabaseVersion"});
    EXPECT_EQ(misc[1]->Name(), "MiscID");
    EXPECT_FALSE(misc[1]->Unique());
}

TEST_F(WorkspaceTest, TableAppendIsCheckedAsJetChecksIt) {
    auto empty = db->CreateTableDef("Empty");
    // A table with no fields cannot be appended.
    expectVbError(3264, [&] { db->appendTableDef(empty); }, "DAO.TableDef",
                  "No field defined--cannot append TableDef or Index.");

    auto again = db->CreateTableDef("contacts");
    again->appendField(again->CreateField("X", dao::dbLong));
    // The name clash ignores letter case, and the message repeats the name as given, contacts.
    expectVbError(3010, [&] { db->appendTableDef(again); }, "DAO.TableDef", "Table 'contacts' already exists.");

    auto t = db->CreateTableDef("Extra");
    auto f = t->CreateField("Amount", dao::dbLong);
    // Size and AllowZeroLength cannot be set on a Long field.
    expectVbError(3219, [&] { f->setSize(10); }, "DAO.Field", "Invalid operation.");
    expectVbError(3219, [&] { f->setAllowZeroLength(true); }, "DAO.Field", "Invalid operation.");
    t->appendField(f);
    // A second field whose name differs only in letter case is refused with 3191.
    expectVbError(3191, [&] { t->appendField(t->CreateField("amount", dao::dbText)); });
    auto memo = t->CreateField("Notes", dao::dbMemo);
    memo->setAllowZeroLength(true);
    // A Memo field accepts AllowZeroLength but not Size.
    expectVbError(3219, [&] { memo->setSize(10); });
    t->appendField(memo);
    db->appendTableDef(t);
    // Once the table is appended, its fields can no longer be changed.
    expectVbError(3219, [&] { f->setRequired(true); });  // stored: no longer changed

    auto bad = t->CreateIndex("Missing");
    bad->appendField("NoSuchField");
    // An index naming a field that the table lacks is refused, and it is not added.
    expectVbError(3265, [&] { t->appendIndex(bad); });
    auto twice = t->CreateIndex("PrimaryKey");
    twice->appendField("Amount");
    t->appendIndex(twice);
    auto dup = t->CreateIndex("primarykey");
    dup->appendField("Amount");
    // Index names are compared ignoring letter case within the table, so primarykey clashes with
    // PrimaryKey.
    expectVbError(3012, [&] { t->appendIndex(dup); }, "DAO.Index", "Object 'primarykey' already exists.");

    // Notes accepts an empty string only because AllowZeroLength was set before the field was
    // appended.
    db->Execute("INSERT INTO Extra (Amount, Notes) VALUES(1, '')");  // zero length allowed here
    // Only PrimaryKey was added: the two refused indexes left nothing behind.
    EXPECT_EQ(db->tableDef("Extra")->Indexes().size(), 1u);
}

TEST_F(WorkspaceTest, DefinitionsSurviveReopening) {
    db->Close();
    // reopen gives a new Database over the same stored data, so these checks read definitions back
    // from storage rather than from the closed object.
    db = reopen();
    EXPECT_EQ(db->tableDef("Transactions")->Fields()[2]->ValidationText(), "You must enter a value for this field.");
    EXPECT_EQ(db->tableDef("Miscellaneous")->Indexes()[0]->Unique(), true);
}

}  // namespace
}  // namespace daotest
