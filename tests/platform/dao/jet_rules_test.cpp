// Jet's rules on every statement sent: sizes, zero-length text, Required, unique indexes
// (letter case ignored), validation rules, types, defaults, auto-increment and the refusals
// of bad SQL, each with Jet's number and text.
#include <gtest/gtest.h>

#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using testenv::expectVbError;

// Joins n copies of s; n of 0 or less gives an empty string. For example, repeat("a", 51) is one
// character over FirstName's size of 50.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Expected with 3163; the two spaces between the sentences are part of the text compared.
const std::string kTooSmall =
    "The field is too small to accept the amount of data you attempted to add.  Try inserting or pasting less data.";
// Expected with 3022 when a unique index or primary key would hold the same value twice.
const std::string kDuplicate =
    "The changes you requested to the table were not successful because they would create duplicate values in the "
    "index, primary key, or relationship.  Change the data in the field or fields that contain duplicate data, remove "
    "the index, or redefine the index to allow duplicate entries and try again.";

// One statement that must be refused. name becomes the gtest case name, so each one must be a
// unique identifier.
struct Refusal {
    std::string name;
    std::string sql;
    int32_t number;
    std::string description;  // "" when only the number matters
};

// Lets gtest print a failing case by its name and SQL rather than as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name << ": " << c.sql; }

class Refusals : public WorkspaceTest, public ::testing::WithParamInterface<Refusal> {};

// The error must carry the given number and the source DAO.Database, and its text too unless
// description is empty. All five listed tables must still be empty afterwards, so a refused
// statement leaves no partial row.
TEST_P(Refusals, RaiseJetsErrorAndChangeNothing) {
    const Refusal& c = GetParam();
    expectVbError(c.number, [&] { db->Execute(c.sql); }, "DAO.Database", c.description);
    for (const char* table : {"Contacts", "ContactOpts", "Transactions", "Miscellaneous", "Managers"}) {
        EXPECT_TRUE(db->OpenRecordset(std::string("SELECT * FROM ") + table)->get_Eof()) << table;
    }
}

// Points to note: 51 two-byte sequences are refused as 51 characters, not 102 bytes. Text in
// double quotes counts as text, so "" is zero-length too. Credit Null breaks its Is Not Null rule
// and reports the rule's own text. 2147483648 is one past the largest Long. An unknown column in
// an UPDATE counts as a parameter (3061), but in an INSERT column list it raises 3127. Catalog and
// engine tables give 3219.
INSTANTIATE_TEST_SUITE_P(
    Statements, Refusals,
    ::testing::Values(
        Refusal{"TextTooLong", "INSERT INTO Contacts (FirstName) VALUES('" + repeat("a", 51) + "')", 3163, kTooSmall},
        Refusal{"TextTooLongInCharacters", "INSERT INTO Contacts (FirstName) VALUES('" + repeat("\xC3\xA9", 51) + "')", 3163, kTooSmall},
        Refusal{"ZeroLengthMemo", "INSERT INTO Contacts (Occupation) VALUES('')", 3315,
                "Field 'Contacts.Occupation' cannot be a zero-length string."},
        Refusal{"ZeroLengthDoubleQuoted", "INSERT INTO Contacts (FirstName) VALUES(\"\")", 3315,
                "Field 'Contacts.FirstName' cannot be a zero-length string."},
        Refusal{"RequiredMissing", "INSERT INTO Managers (ManagerID) VALUES(3)", 3314,
                "The field 'Managers.ContactID' cannot contain a Null value because the Required property for this "
                "field is set to True.  Enter a value in this field."},
        Refusal{"ValidationRule", "INSERT INTO Transactions (Debit, Credit) VALUES(1, Null)", 3317, "You must enter a value for this field."},
        Refusal{"TextIntoLong", "INSERT INTO Contacts (CategoryID1) VALUES('abc')", 3464, "Data type mismatch in criteria expression."},
        Refusal{"TextIntoCurrency", "INSERT INTO Transactions (Debit) VALUES('ten')", 3464, ""},
        Refusal{"TextIntoDate", "INSERT INTO Transactions (Posted) VALUES('no date')", 3464, ""},
        Refusal{"LongOverflow", "INSERT INTO Contacts (CategoryID1) VALUES(2147483648)", 3349, "Numeric field overflow."},
        Refusal{"NullInPrimaryKey", "INSERT INTO ContactOpts (ContactID) VALUES(Null)", 3058,
                "Index or primary key cannot contain a Null value."},
        Refusal{"MissingTable", "INSERT INTO Nowhere (x) VALUES(1)", 3078,
                "The Microsoft Jet database engine cannot find the input table or query 'Nowhere'.  Make sure it "
                "exists and that its name is spelled correctly."},
        Refusal{"UnknownColumnInUpdate", "UPDATE Contacts SET Nope = 1  WHERE 1 = 1 AND ContactID =1;", 3061, "Too few parameters. Expected 1."},
        Refusal{"UnknownColumnInInsert", "INSERT INTO Contacts (Nope) VALUES(1)", 3127, ""},
        Refusal{"UpdateSyntax", "UPDATE Contacts SE  WHERE 1 = 1 AND ContactID =12;", 3144, "Syntax error in UPDATE statement."},
        Refusal{"UpdateWithoutValue", "UPDATE Contacts SET FirstName = 'Ann'  WHERE 1 = 1 AND ContactID =;", 3144, ""},
        Refusal{"InsertSyntax", "INSERT INTO Contacts (FirstName VALUES('Ann')", 3134, "Syntax error in INSERT INTO statement."},
        Refusal{"DeleteMissingOperator", "DELETE FROM Contacts WHERE ContactID = = 1", 3075,
                "Syntax error (missing operator) in query expression 'ContactID = = 1'."},
        Refusal{"SecondStatement", "INSERT INTO Contacts (FirstName) VALUES('a'); DELETE FROM Contacts", 3142,
                "Characters found after end of SQL statement."},
        Refusal{"SelectExecuted", "SELECT * FROM Contacts", 3065, "Cannot execute a select query."},
        Refusal{"DropTable", "DROP TABLE Contacts", 3129, ""},
        Refusal{"EmptyStatement", "", 3129, ""},
        Refusal{"CatalogTable", "DELETE FROM MSysTessalineDb", 3219, ""},
        Refusal{"EngineTable", "INSERT INTO sqlite_sequence(name, seq) VALUES('Contacts', 100)", 3219, ""}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(WorkspaceTest, TextSizeCountsCharactersNotBytes) {
    // Fifty two-byte characters fit the size-50 FirstName because size counts characters. The
    // value reads back byte for byte.
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('" + repeat("\xC3\xA9", 50) + "')");
    EXPECT_EQ(scalar("SELECT FirstName FROM Contacts").toString(), repeat("\xC3\xA9", 50));
}

TEST_F(WorkspaceTest, UniqueIndexesIgnoreLetterCase) {
    // DatabaseVersion has a unique index on Miscellaneous. v1.2 and V1.2 differ only in letter
    // case, so the second insert collides.
    db->Execute("INSERT INTO Miscellaneous (DatabaseVersion) VALUES('v1.2')");
    expectVbError(3022, [&] { db->Execute("INSERT INTO Miscellaneous (DatabaseVersion) VALUES('V1.2')"); },
                  "DAO.Database", kDuplicate);
    db->Execute("INSERT INTO Miscellaneous (DatabaseVersion) VALUES('\xC3\x9C" "ber')");  // Über
    // Expected to collide with the row above under the case-insensitive comparison, even though
    // the bytes differ.
    expectVbError(3022, [&] { db->Execute("INSERT INTO Miscellaneous (DatabaseVersion) VALUES('\xC3\xBC" "BER')"); });
    // Only PrimaryKey is unique on Contacts: the same name twice is fine.
    db->Execute("INSERT INTO Contacts (LastName) VALUES('Lee')");
    // No unique index covers LastName, so values differing only in case are both stored.
    db->Execute("INSERT INTO Contacts (LastName) VALUES('LEE')");
}

// ContactOpts' primary key ContactID is a plain Long with default 0, not an auto-increment. The
// first insert stores 0, and the second would store 0 again, so it fails with 3022.
TEST_F(WorkspaceTest, PrimaryKeyOnAPlainLongTakesTheDefaultOnceOnly) {
    db->Execute("INSERT INTO ContactOpts (ViewExpand) VALUES('x')");
    EXPECT_EQ(scalar("SELECT ContactID FROM ContactOpts"), vb::Variant(int32_t{0}));
    expectVbError(3022, [&] { db->Execute("INSERT INTO ContactOpts (ViewExpand) VALUES('y')"); });
}

TEST_F(WorkspaceTest, TextComparesAndSortsWithoutLetterCase) {
    for (const char* name : {"smith", "Adams", "\xC3\xA9mile", "Brown"}) {
        db->Execute(std::string("INSERT INTO Contacts (LastName) VALUES('") + name + "')");
    }
    // = ignores letter case, so SMITH matches the one row holding smith.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Contacts WHERE LastName = 'SMITH'"), vb::Variant(int32_t{1}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Contacts WHERE LastName = '\xC3\x89MILE'"), vb::Variant(int32_t{1}));
    auto rs = db->OpenRecordset("SELECT LastName FROM Contacts ORDER BY LastName");
    std::vector<std::string> order;
    for (; !rs->get_Eof(); rs->MoveNext()) order.push_back(rs->get_Collect(vb::Variant("lastname")).toString());
    // ORDER BY also ignores letter case: smith sorts after Brown, not before Adams. The name
    // starting with a non-ASCII character sorts after all the ASCII ones.
    EXPECT_EQ(order, (std::vector<std::string>{"Adams", "Brown", "smith", "\xC3\xA9mile"}));
}

TEST_F(WorkspaceTest, NamesMatchWithoutLetterCase) {
    // Keywords, table names and column names all match regardless of case. The lookups below also
    // differ in case from the SELECT list.
    db->Execute("insert into CONTACTS (firstname, LASTNAME) values('Ann', 'Lee')");
    auto rs = db->OpenRecordset("SELECT contactid, FIRSTNAME FROM contacts");
    EXPECT_EQ(rs->get_Collect(vb::Variant("ContactID")), vb::Variant(int32_t{1}));
    EXPECT_EQ(rs->get_Collect(vb::Variant("firstName")).toString(), "Ann");
}

// Three inserts take 1 to 3. Deleting 3 and inserting gives 4, not 3 again. Emptying the table and
// inserting gives 5, so the counter is never reset or reused.
TEST_F(WorkspaceTest, AutoIncrementStartsAtOneAndNeverReusesANumber) {
    for (int i = 0; i < 3; ++i) db->Execute("INSERT INTO Contacts (FirstName) VALUES('x')");
    EXPECT_EQ(scalar("SELECT MAX(ContactID) FROM Contacts"), vb::Variant(int32_t{3}));
    db->Execute("DELETE FROM Contacts WHERE ContactID = 3");
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('y')");
    EXPECT_EQ(scalar("SELECT MAX(ContactID) FROM Contacts"), vb::Variant(int32_t{4}));
    db->Execute("DELETE FROM Contacts");
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('z')");
    EXPECT_EQ(scalar("SELECT ContactID FROM Contacts"), vb::Variant(int32_t{5}));
}

// An aggregate over an empty table yields one row holding Null, not an empty result, so the
// recordset is not at EOF and its count is 1.
TEST_F(WorkspaceTest, MaxOverAnEmptyTableIsOneRowHoldingNull) {
    auto rs = db->OpenRecordset("SELECT MAX(ContactID) FROM Contacts");
    ASSERT_FALSE(rs->get_Eof());
    EXPECT_EQ(rs->get_RecordCount(), 1);
    EXPECT_TRUE(rs->get_Collect(vb::Variant(int32_t{0})).isNull());
}

TEST_F(WorkspaceTest, OmittedColumnsTakeTheirDefaultOrNull) {
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    auto rs = db->OpenRecordset("SELECT * FROM Contacts");
    // The omitted CategoryID1 gets its default 0 as a Long. LastName has no default and reads as
    // Null.
    EXPECT_EQ(rs->get_Collect(vb::Variant("CategoryID1")).type(), vb::VarType::Long);
    EXPECT_EQ(rs->get_Collect(vb::Variant("CategoryID1")), vb::Variant(int32_t{0}));
    EXPECT_TRUE(rs->get_Collect(vb::Variant("LastName")).isNull());
    db->Execute("INSERT INTO Transactions (Cleared) VALUES(True)");
    EXPECT_EQ(scalar("SELECT Debit FROM Transactions"), vb::Variant(0.0));
    EXPECT_EQ(scalar("SELECT Cleared FROM Transactions"), vb::Variant(true));
    // True is stored as -1, so comparing Cleared with -1 finds the row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Transactions WHERE Cleared = -1"), vb::Variant(int32_t{1}));
}

TEST_F(WorkspaceTest, ValuesReadBackWithTheirTypes) {
    db->Execute("INSERT INTO Transactions (Debit, Credit, Posted, Cleared) VALUES(12.34567, '5', #1/5/2024#, False)");
    auto rs = db->OpenRecordset("SELECT Debit, Credit, Posted, Cleared FROM Transactions");
    // Debit is a Currency field, so 12.34567 is kept to four decimals and reads back as 12.3457.
    EXPECT_EQ(rs->get_Collect(vb::Variant("Debit")), vb::Variant(12.3457));
    EXPECT_EQ(rs->get_Collect(vb::Variant("Credit")).toDouble(), 5.0);
    // The date literal is read month first: #1/5/2024# is January 5.
    EXPECT_EQ(rs->get_Collect(vb::Variant("Posted")), vb::Variant(vb::Date::fromParts(2024, 1, 5)));
    EXPECT_EQ(rs->get_Collect(vb::Variant("Cleared")), vb::Variant(false));
    // Text in year-month-day form with a time is converted when stored in the date column.
    db->Execute("UPDATE Transactions SET Posted = '2024-02-29 10:30:00'  WHERE 1 = 1 ");
    EXPECT_EQ(scalar("SELECT Posted FROM Transactions"), vb::Variant(vb::Date::fromParts(2024, 2, 29, 10, 30, 0)));
}

TEST_F(WorkspaceTest, ValidationRuleAllowsTheDefaultAndRefusesNullOnUpdate) {
    // Credit is omitted, so its default applies and satisfies the Is Not Null rule. Setting it to
    // Null later breaks the rule and raises 3317.
    db->Execute("INSERT INTO Transactions (Cleared) VALUES(0)");
    expectVbError(3317, [&] { db->Execute("UPDATE Transactions SET Credit = Null  WHERE 1 = 1 "); }, "DAO.Database",
                  "You must enter a value for this field.");
}

TEST_F(WorkspaceTest, SystemStatementsRunAsSent) {
    // Statements in the form the library sends them: extra spaces, a doubled quote inside text,
    // the WHERE 1 = 1 AND prefix and a trailing semicolon.
    db->Execute("INSERT INTO Contacts (  FirstName, LastName, CategoryID1) VALUES(  'Ann', 'O''Neil', 7)");
    db->Execute("UPDATE Contacts SET FirstName = 'Anna', CategoryID1 = 8  WHERE 1 = 1 AND ContactID =1;");
    EXPECT_EQ(db->RecordsAffected(), 1);
    // The bracketed name holds a space, and the semicolon inside the quotes does not end the
    // statement, unlike the SecondStatement refusal.
    db->Execute("INSERT INTO [Account Types] (AccountType) VALUES('Asset; Bank')");
    auto rs = db->OpenRecordset("SELECT ContactID, FirstName, LastName FROM Contacts WHERE ContactID = 1 ORDER BY LastName");
    EXPECT_EQ(rs->get_Collect(vb::Variant("LastName")).toString(), "O'Neil");
    EXPECT_EQ(rs->get_Collect(vb::Variant("FirstName")).toString(), "Anna");
    EXPECT_EQ(scalar("SELECT AccountType FROM [Account Types]").toString(), "Asset; Bank");
    db->Execute("DELETE FROM Contacts WHERE ContactID = 1");
    EXPECT_EQ(db->RecordsAffected(), 1);
}

}  // namespace
}  // namespace daotest
