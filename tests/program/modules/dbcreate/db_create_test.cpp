// The workspace builder against real files: a whole build read back through the data-access
// layer and compared with the schema rows, and each kind of failed step.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "dbcreate/db_create.hpp"
#include "faulty_engine.hpp"
#include "schema/workspace_schema.hpp"
#include "seam/message_box.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

using dbcreate_test::FaultyEngine;
using dbcreate_test::Faults;
using testenv::expectVbError;

// The one password for both building and reopening; the wrong-password checks must use a different
// string.
const std::string kPassword = "Test-Pass-123";

// Each test gets its own temporary folder and file path, and every message box the builder shows
// is recorded in boxes.
class Builder : public ::testing::Test {
protected:
    testenv::TempDir dir;
    std::string path = (dir / "myContacts.wks").string();
    std::vector<seam::MessageBoxRequest> boxes;
    seam::MessageBoxHandler previous;

    void SetUp() override {
        // Each box is recorded and answered with vbOK at once, so a build never waits on a user;
        // the handler it replaces is kept for TearDown.
        previous = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
            boxes.push_back(r);
            return seam::vbOK;
        });
    }
    // Restoring the earlier handler stops this fixture's lambda, which captures this, from
    // outliving the fixture.
    void TearDown() override { seam::setMessageBoxHandler(previous); }

    // CreateContactsDB returns false for a whole build and true when any step failed; the tests
    // read false as built. The engine and its Faults live only for this one call.
    bool build(Faults faults = {}) {
        FaultyEngine engine(std::move(faults));
        return dbcreate::CreateContactsDB(path, kPassword, engine);
    }
    // Reopening goes through the real engine, not the faulty one, with the password in the "MS
    // Access;pwd=" connect string.
    std::shared_ptr<dao::Database> open(const std::string& password = kPassword) {
        return dao::engine().OpenDatabase(path, false, false, "MS Access;pwd=" + password);
    }
    // The text up to the first CR; with no CR, find gives npos and substr returns the whole
    // prompt. at() throws when there is no box at that index.
    std::string firstLine(size_t box) const { return boxes.at(box).prompt.substr(0, boxes.at(box).prompt.find('\r')); }
};

TEST_F(Builder, AWholeBuildMatchesTheSchemaExactly) {
    // A build without faults must report success and show no box at all.
    ASSERT_FALSE(build());
    EXPECT_TRUE(boxes.empty());
    auto db = open();
    auto tables = db->TableDefs();
    ASSERT_EQ(tables.size(), schema::kTableCount);

    size_t fields = 0, indexes = 0;
    std::map<std::string, int> byType;
    for (const schema::TableSchema& expected : schema::workspaceTables()) {
        // Fields are found by name rather than by position; their order is checked through
        // OrdinalPosition instead.
        auto table = db->tableDef(std::string(expected.Name));
        auto actualFields = table->Fields();
        ASSERT_EQ(actualFields.size(), expected.Fields.size()) << expected.Name;
        for (const schema::SchemaField& f : expected.Fields) {
            SCOPED_TRACE(std::string(f.Table) + "." + std::string(f.Name));
            auto it = std::find_if(actualFields.begin(), actualFields.end(), [&](auto& a) { return a->Name() == f.Name; });
            ASSERT_NE(it, actualFields.end());
            const auto& a = **it;
            EXPECT_EQ(a.Type(), f.Type);
            if (f.Type == schema::kText) {
                // Size is compared only for text fields, where the schema gives a length.
                EXPECT_EQ(a.Size(), f.Size);
            }
            EXPECT_EQ(a.Attributes(), f.Attributes);
            EXPECT_EQ(a.DefaultValue(), f.DefaultValue);
            EXPECT_EQ(a.OrdinalPosition(), f.OrdinalPosition);
            EXPECT_EQ(a.Required(), f.Required);
            EXPECT_EQ(a.AllowZeroLength(), f.AllowZeroLength);
            EXPECT_EQ(a.ValidationRule(), f.ValidationRule);
            EXPECT_EQ(a.ValidationText(), f.ValidationText);
            ++fields;
            // The key is "Text " plus the size for text fields and the type number otherwise, so a
            // 50-character text field adds one to "Text 50".
            byType[f.Type == schema::kText ? "Text " + std::to_string(a.Size()) : std::to_string(a.Type())]++;
        }
        auto actualIndexes = table->Indexes();
        ASSERT_EQ(actualIndexes.size(), expected.Indexes.size()) << expected.Name;
        // Indexes are compared by position i, so the builder must append them in schema order.
        for (size_t i = 0; i < expected.Indexes.size(); ++i) {
            const schema::SchemaIndex& x = expected.Indexes[i];
            const auto& a = *actualIndexes[i];
            SCOPED_TRACE(std::string(x.Table) + " index " + std::string(x.Name));
            EXPECT_EQ(a.Name(), x.Name);
            // Every index is expected to cover exactly one field, the schema's Field.
            EXPECT_EQ(a.FieldNames(), std::vector<std::string>{std::string(x.Field)});
            EXPECT_EQ(a.Primary(), x.Primary);
            EXPECT_EQ(a.Unique(), x.Unique);
            EXPECT_EQ(a.Required(), x.Required);
            EXPECT_EQ(a.IgnoreNulls(), x.IgnoreNulls);
            EXPECT_EQ(a.Clustered(), x.Clustered);
            ++indexes;
        }
    }
    // 309 is 126 + 130 + 1 + 32 + 12 + 7 + 1, the sum of the counts by type below.
    EXPECT_EQ(fields, 309u);
    EXPECT_EQ(indexes, 138u);
    EXPECT_EQ(byType, (std::map<std::string, int>{{"4", 126}, {"Text 50", 130}, {"Text 255", 1}, {"12", 32},
                                                   {"8", 12}, {"5", 7}, {"1", 1}}));
}

TEST_F(Builder, TheFileOpensOnlyWithTheWorkspacePassword) {
    ASSERT_FALSE(build());
    EXPECT_NO_THROW(open());
    expectVbError(3031, [&] { open("wrong-password"); });
    // An empty connect string is refused with the same 3031 as a wrong password, so the file
    // cannot be opened without one.
    expectVbError(3031, [&] { dao::engine().OpenDatabase(path, false, false, ""); });
}

TEST_F(Builder, BehavesAsTheWorkspaceNeeds) {
    ASSERT_FALSE(build());
    auto db = open();
    db->Execute("INSERT INTO Contacts (LastName) VALUES ('A')");
    db->Execute("INSERT INTO Contacts (LastName) VALUES ('B')");
    auto rs = db->OpenRecordset("SELECT MIN(ContactID), MAX(ContactID) FROM Contacts");
    // Two inserts into an empty Contacts give IDs 1 and 2, so ContactID is counted up by the
    // engine from 1.
    EXPECT_EQ(rs->get_Collect(0).toLong(), 1);
    EXPECT_EQ(rs->get_Collect(1).toLong(), 2);

    db->Execute("INSERT INTO ContactOpts (ContactID) VALUES (1)");
    // A second row with the same ContactID raises 3022, so ContactOpts holds at most one row per
    // contact.
    expectVbError(3022, [&] { db->Execute("INSERT INTO ContactOpts (ContactID) VALUES (1)"); });

    // A NULL Debit is refused with 3317 and this message, so Debit must hold a value.
    expectVbError(3317, [&] { db->Execute("INSERT INTO Transactions (Debit, Credit) VALUES (NULL, 0)"); }, "",
                  "You must enter a value for this field.");

    db->Execute("INSERT INTO Miscellaneous (DatabaseVersion) VALUES ('1.0')");
    // The same DatabaseVersion twice is refused like the duplicate ContactID above.
    expectVbError(3022, [&] { db->Execute("INSERT INTO Miscellaneous (DatabaseVersion) VALUES ('1.0')"); });

    db->Execute("INSERT INTO Addresses (Street) VALUES ('1 Main St')");
    auto addr = db->OpenRecordset("SELECT ContactID, AddressTagID FROM Addresses");
    // An address inserted without ContactID or AddressTagID reads back 0 in both, so the two
    // fields default to 0.
    EXPECT_EQ(addr->get_Collect(0), vb::Variant(0));
    EXPECT_EQ(addr->get_Collect(1), vb::Variant(0));
}

TEST_F(Builder, AnExistingFileIsLeftAsItWas) {
    { std::ofstream(path) << "not mine"; }
    // The file made above makes the build fail with one critical box, and the check below shows
    // the file's text untouched.
    EXPECT_TRUE(build());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(firstLine(0), "CreateContactsDB().CreateDatabase");
    EXPECT_EQ(boxes[0].style, seam::vbCritical);
    EXPECT_EQ(boxes[0].prompt, "CreateContactsDB().CreateDatabase\r3204 : Database already exists.");
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "not mine");
}

TEST_F(Builder, AFailedTableStepStopsTheBuildAndClosesTheFile) {
    // Failing the Terms table raises inside CreateTableDef, so the builder stops there.
    EXPECT_TRUE(build({.tableDefOf = "Terms"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(firstLine(0), "CreateContactsDB().CreateTable: Terms");
    EXPECT_NE(boxes[0].prompt.find("\r3000 : Injected failure: CreateTableDef"), std::string::npos);
    // The tables before it are there, and no password was set; the next build can start over.
    auto db = dao::engine().OpenDatabase(path, false, false, "");
    // 30 tables were appended before Terms, and the file opens with an empty connect string
    // because the password step was never reached.
    EXPECT_EQ(db->TableDefs().size(), 30u);
    db->Close();
    // Removing the partial file lets the next build start over instead of failing as "Database
    // already exists".
    std::filesystem::remove(path);
    boxes.clear();
    EXPECT_FALSE(build());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Builder, AFailedFieldOrIndexIsShownAndTheBuildGoesOnButDoesNotCountAsBuilt) {
    struct Case {
        Faults faults;
        const char* firstLine;
        const char* table;
        const char* field;  // a field of `table`, and whether the build left it there
        bool fieldPresent;
        const char* index;  // an index of `table`, likewise
        bool indexPresent;
    };
    // Each case fails one step. A failed CreateField leaves its field out, while a failed
    // OrdinalPosition leaves the field in. A failed CreateIndex leaves its index out, and a failed
    // NewPassword leaves the file openable without a password.
    const Case cases[] = {
        {{.createFieldOf = "AccountName"}, "CreateField():Accounts", "Accounts", "AccountName", false, "PrimaryKey", true},
        {{.ordinalPositionOf = "AlertMemo"}, "CreateField().Append: ActivityHistory", "ActivityHistory", "AlertMemo", true,
         "PrimaryKey", true},
        {{.indexNamed = "TransactionDate"}, "AddIndex(): TransactionDate", "Transactions", "TransactionDate", true,
         "TransactionDate", false},
        {{.newPassword = true}, "CreateContactsDB().NewPassword", "Contacts", "LastName", true, "PrimaryKey", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        // The file and the recorded boxes are cleared before each case, so each build starts from
        // no file and firstLine(0) is that case's first box.
        std::filesystem::remove(path);
        boxes.clear();
        EXPECT_TRUE(build(c.faults));
        // One box for the failed part (ActivityHistory and ActivityList both have AlertMemo).
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(firstLine(0), c.firstLine);
        // The newPassword case never set a password, so that file opens with an empty connect
        // string.
        auto db = dao::engine().OpenDatabase(path, false, false, c.faults.newPassword ? "" : "MS Access;pwd=" + kPassword);
        // The build goes on past a failed field or index, so every table is still there.
        EXPECT_EQ(db->TableDefs().size(), schema::kTableCount);  // every table still built
        auto table = db->tableDef(c.table);
        auto fields = table->Fields();
        EXPECT_EQ(std::any_of(fields.begin(), fields.end(), [&](auto& f) { return f->Name() == c.field; }),
                  c.fieldPresent);
        auto idx = table->Indexes();
        EXPECT_EQ(std::any_of(idx.begin(), idx.end(), [&](auto& i) { return i->Name() == c.index; }), c.indexPresent);
        db->Close();
    }
}

}  // namespace
