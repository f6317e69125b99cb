// Literal values bound to a statement's shape behave exactly as the same values written into
// the text did: the same script runs in two fresh workspaces, once each way, and everything it
// shows (rows with their types, column names, errors with their numbers and texts, the
// tables afterwards) must match; and statements of one shape are prepared once.
#include <gtest/gtest.h>

#include <sstream>

#include "shared_file.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

// The script mixes quoting styles, text standing in for numbers and numbers for text, values just
// past either end of a 32-bit integer, empty and over-long text, unknown columns and broken
// syntax. Each kind of literal is therefore tried in both modes. Later statements act on the rows
// earlier ones left (the updates and deletes by ContactID), so the order of the entries matters. A
// failing statement still yields an entry.
const std::vector<std::string> kScript = {
    "INSERT INTO Contacts (FirstName, LastName, CategoryID1) VALUES('Ann', 'O''Neil', 7)",
    "INSERT INTO Contacts (FirstName, LastName, CategoryID1) VALUES('bob', 'SMITH', '8')",
    "INSERT INTO Contacts (FirstName, LastName, CategoryID1) VALUES(\"Cat\", 'smith', 9.0)",
    "INSERT INTO Contacts (FirstName, CategoryID1) VALUES('Dan', '9.5')",
    "INSERT INTO Contacts (FirstName, CategoryID1) VALUES('Eve', 'abc')",
    "INSERT INTO Contacts (FirstName, CategoryID1) VALUES('Fay', 2147483648)",
    "INSERT INTO Contacts (FirstName, CategoryID1) VALUES('Gus', -2147483648)",
    "INSERT INTO Contacts (FirstName) VALUES('')",
    "INSERT INTO Contacts (FirstName) VALUES('" + std::string(51, 'x') + "')",
    "INSERT INTO Contacts (Occupation, FirstName) VALUES('" + std::string(70000, 'm') + "', 'Hal')",
    "INSERT INTO Contacts (FirstName, LastName) VALUES('Ivy', 123)",
    "INSERT INTO Contacts (FirstName, LastName) VALUES('Jo', '0042')",
    "INSERT INTO Contacts (Nope) VALUES(1)",
    "INSERT INTO Contacts ('FirstName') VALUES('Kim')",
    "UPDATE Contacts SET CategoryID1 = CategoryID1 + 1  WHERE 1 = 1 AND LastName = 'Smith'",
    "UPDATE Contacts SET FirstName = 'Bo'  WHERE 1 = 1 AND ContactID ='2';",
    "UPDATE Contacts SET Nope = 1  WHERE 1 = 1 AND ContactID =1;",
    "UPDATE Contacts SET FirstName = 'Ann'  WHERE 1 = 1 AND ContactID =;",
    "DELETE FROM Contacts WHERE ContactID = = 1",
    "INSERT INTO ContactOpts (ViewExpand, ContactID) VALUES('a', 1)",
    "INSERT INTO ContactOpts (ViewExpand, ContactID) VALUES('b', '1')",
    "INSERT INTO ContactOpts (ViewExpand, ContactID) VALUES('c', Null)",
    "INSERT INTO Transactions (Debit, Credit, Posted, Cleared) VALUES(12.34567, '5', '2024-02-29 10:30:00', True)",
    "INSERT INTO Transactions (Debit, Credit, Posted, Cleared) VALUES(1, 2, #1/5/2024#, False)",
    "INSERT INTO Transactions (Debit, Credit, Posted, Cleared) VALUES(-3, '-4', 45296, -1)",
    "INSERT INTO Transactions (Debit, Credit, Posted) VALUES('ten', 1, 5)",
    "INSERT INTO Transactions (Debit, Posted) VALUES(3, 'no date')",
    "INSERT INTO Transactions (Debit, Credit, Cleared) VALUES(1, Null, 0)",
    "INSERT INTO Miscellaneous (DatabaseVersion) VALUES('v1.2')",
    "INSERT INTO Miscellaneous (DatabaseVersion) VALUES('V1.2')",
    "INSERT INTO Managers (ContactID) VALUES(42)",
    "INSERT INTO Managers (ContactID) VALUES(Null)",
    "SELECT ContactID, FirstName FROM Contacts WHERE LastName = 'SMITH'",
    "SELECT COUNT(*) FROM Contacts WHERE 'SMITH' = LastName",
    "SELECT COUNT(*) FROM Contacts WHERE CategoryID1 = '8'",
    "SELECT COUNT(*) FROM Contacts WHERE LastName = 123",
    "SELECT COUNT(*) FROM Contacts WHERE LastName = 42",
    "SELECT COUNT(*) FROM Contacts WHERE '7' = 7",
    "SELECT COUNT(*) FROM Contacts WHERE FirstName LIKE 'B*'",
    "SELECT COUNT(*) FROM Contacts WHERE LastName IN ('smith', 'Nobody', 123)",
    "SELECT FirstName, 'x', 5, CategoryID1 * 2 FROM Contacts ORDER BY 1",
    "SELECT FirstName & ' ' & LastName AS FullName FROM Contacts WHERE ContactID > 1 ORDER BY 1",
    "SELECT * FROM Contacts WHERE ContactID BETWEEN 2 AND 3",
    "SELECT MAX(ContactID) FROM Contacts WHERE FirstName <> 'Zed'",
    "SELECT * FROM Transactions WHERE Posted > 45000 AND Cleared = True",
    "SELECT * FROM Transactions WHERE Credit = '5' OR Debit = 1",
    "SELECT * FROM Contacts WHERE ContactID = 1 + 1",
    "SELECT CategoryID1 / 2, CategoryID1 / 2.0 FROM Contacts WHERE CategoryID1 / 2 = 4",
    "SELECT * FROM 'Contacts' WHERE ContactID = 1",
    "SELECT ContactID AS 'Key' FROM Contacts WHERE ContactID = 1",
    "SELECT * FROM Contacts WHERE FirstName = 'Ann' ORDER BY 2 DESC",
    "SELECT * FROM Contacts WHERE ContactID = 1 -- 'note'",
    "SELECT * FROM Nowhere WHERE a = 1",
    "SELECT FirstName FROM Contacts WHERE ContactID = 1; DELETE FROM Contacts",
    "DELETE FROM Contacts WHERE ContactID = 3",
};

// The numeric variant type comes before the text, so the same text under two types still differs,
// such as 8 held as a number and "8" held as text. A Null is written as the word Null instead of
// going through text().
std::string describe(const vb::Variant& v) {
    std::ostringstream out;
    out << static_cast<int>(v.type()) << ":" << (v.isNull() ? std::string("Null") : v.text());
    return out.str();
}

// The header gives each field's name, type and size. Then each row adds one "|" group of described
// values. Reading moves the recordset to its end, so it can be described only once.
std::string describe(dao::Recordset& rs) {
    std::ostringstream out;
    auto fields = rs.get_Fields();
    for (int16_t i = 0; i < fields->get_Count(); ++i) {
        auto f = fields->get_Item(vb::Variant(int32_t{i}));
        out << f->get_Name() << "/" << f->get_Type() << "/" << f->get_Size() << " ";
    }
    for (; !rs.get_Eof(); rs.MoveNext()) {
        out << "|";
        for (int16_t i = 0; i < fields->get_Count(); ++i) out << " " << describe(rs.get_Collect(vb::Variant(int32_t{i})));
    }
    return out.str();
}

// What the script shows, run in a new workspace at `path` with literals bound or written in.
std::vector<std::string> outcomes(const std::string& path, bool binding) {
    // The mode is a process-wide switch on dao::SharedFile. It is set before the workspace is
    // built and opened so that every statement of the run follows it.
    dao::SharedFile::setBindingLiterals(binding);
    buildWorkspace(path);
    auto db = dao::engine().OpenDatabase(path, false, false, connectString());
    std::vector<std::string> shown;
    for (const std::string& sql : kScript) {
        try {
            // rfind with position 0 tests only for a "SELECT" prefix. The last entry, which has a
            // DELETE after a semicolon, therefore goes through OpenRecordset, not Execute.
            if (sql.rfind("SELECT", 0) == 0) {
                shown.push_back(describe(*db->OpenRecordset(sql)));
            } else {
                db->Execute(sql);
                // Statements that touch no rows still add an entry, "changed 0", so a difference
                // in affected counts between the modes shows.
                shown.push_back("changed " + std::to_string(db->RecordsAffected()));
            }
        } catch (const vb::Error& e) {
            // The error is recorded and the loop goes on. Both runs must then fail on the same
            // statements with the same number, source and description.
            shown.push_back("error " + std::to_string(e.number()) + " " + e.source() + " " + e.description());
        }
    }
    // The table dumps make the comparison cover what the script left behind, not only what each
    // statement returned.
    for (const char* table : {"Contacts", "ContactOpts", "Transactions", "Miscellaneous", "Managers"}) {
        shown.push_back(describe(*db->OpenRecordset(std::string("SELECT * FROM ") + table + " ORDER BY 1")));
    }
    db->Close();
    // Binding is turned back on after either run, so a run with written-in literals does not carry
    // its mode into later tests.
    dao::SharedFile::setBindingLiterals(true);
    return shown;
}

TEST(BoundLiterals, BehaveExactlyAsTheValuesWrittenIntoTheText) {
    testenv::TempDir dir;
    // Each run builds its own file in the temporary directory, so rows from the bound run cannot
    // reach the written one.
    const std::vector<std::string> bound = outcomes((dir / "bound.wks").string(), true);
    const std::vector<std::string> written = outcomes((dir / "written.wks").string(), false);
    // Each run yields kScript.size() + 5 entries: one per statement and one per dumped table.
    ASSERT_EQ(bound.size(), written.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        // Only the first 120 characters of a statement are shown, since some carry literals of up
        // to 70,000 characters. Entries past the script are the table dumps.
        EXPECT_EQ(bound[i], written[i]) << (i < kScript.size() ? kScript[i].substr(0, 120) : "table dump");
    }
}

TEST_F(WorkspaceTest, StatementsOfOneShapeArePreparedOnce) {
    // The count is read as a difference from its value here, so statements prepared before the
    // loop do not count.
    auto file = dao::SharedFile::attach(path);
    const int64_t before = file->statementsPrepared();
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        // Each round sends three statements that differ from other rounds only in their literal
        // values. The select by ContactID = n expects the nth insert into the fresh table to get
        // ContactID n.
        db->Execute("INSERT INTO Contacts (FirstName, LastName, CategoryID1) VALUES('Ann" + n + "', 'O''Neil', " + n + ")");
        EXPECT_EQ(scalar("SELECT FirstName FROM Contacts WHERE ContactID = " + n).toString(), "Ann" + n);
        db->Execute("UPDATE Contacts SET CategoryID1 = " + n + "  WHERE 1 = 1 AND ContactID =" + n + ";");
    }
    // Three shapes over twenty rounds give 3 preparations, not 60.
    EXPECT_EQ(file->statementsPrepared() - before, 3);
    // Round n sets CategoryID1 of row n to n, so the sum is 1 + 2 + … + 20 = 210.
    EXPECT_EQ(scalar("SELECT SUM(CategoryID1) FROM Contacts"), vb::Variant(int32_t{210}));
}

}  // namespace
}  // namespace daotest
