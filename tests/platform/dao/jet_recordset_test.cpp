// Recordset conventions: position, EOF/BOF, RecordCount, fields by position or name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vb/strings.hpp"

#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using testenv::expectVbError;

// Fixture adding five Contacts rows, Ann to Eve in that order, on top of the WorkspaceTest
// database, so ContactID runs 1 to 5 in the same order and every other column takes its default or
// Null.
class RecordsetTest : public WorkspaceTest {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it provides the db that the inserts below use.
        WorkspaceTest::SetUp();
        for (const char* name : {"Ann", "Bob", "Cat", "Dan", "Eve"}) {
            db->Execute(std::string("INSERT INTO Contacts (FirstName) VALUES('") + name + "')");
        }
    }
};

// RecordCount counts only the rows visited so far, not the whole result: 1 on opening, 2 after one
// MoveNext, 5 once MoveLast has reached Eve, and it stays 5 after MoveFirst goes back.
TEST_F(RecordsetTest, CountsVisitedRowsUntilMoveLast) {
    auto rs = db->OpenRecordset("SELECT * FROM Contacts ORDER BY ContactID");
    EXPECT_FALSE(rs->get_Eof());
    EXPECT_FALSE(rs->get_BOF());
    EXPECT_EQ(rs->get_RecordCount(), 1);
    rs->MoveNext();
    EXPECT_EQ(rs->get_RecordCount(), 2);
    rs->MoveLast();
    EXPECT_EQ(rs->get_RecordCount(), 5);
    EXPECT_EQ(rs->get_Collect(vb::Variant("FirstName")).toString(), "Eve");
    rs->MoveFirst();
    // Positions are zero-based, so with SELECT * position 1 is FirstName, after ContactID at 0.
    EXPECT_EQ(rs->get_Collect(vb::Variant(int32_t{1})).toString(), "Ann");
    EXPECT_EQ(rs->get_RecordCount(), 5);
}

// Stepping back from the first row lands on BOF without an error. Only a further move in the same
// direction raises 3021, and reading a field while on BOF raises it too. The EOF end behaves the
// same way.
TEST_F(RecordsetTest, MovingPastEitherEndRaises3021) {
    auto rs = db->OpenRecordset("SELECT FirstName FROM Contacts");
    rs->MovePrevious();
    EXPECT_TRUE(rs->get_BOF());
    expectVbError(3021, [&] { rs->MovePrevious(); }, "DAO.Recordset", "No current record.");
    expectVbError(3021, [&] { rs->get_Collect(vb::Variant(int32_t{0})); });
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_TRUE(rs->get_Eof());
    expectVbError(3021, [&] { rs->MoveNext(); });
}

// A result with no rows is at EOF and BOF together with a count of 0, and MoveLast raises 3021
// instead of staying put.
TEST_F(RecordsetTest, EmptyResultIsAtBothEnds) {
    auto rs = db->OpenRecordset("SELECT * FROM Contacts WHERE FirstName = 'Zed'");
    EXPECT_TRUE(rs->get_Eof());
    EXPECT_TRUE(rs->get_BOF());
    EXPECT_EQ(rs->get_RecordCount(), 0);
    expectVbError(3021, [&] { rs->MoveLast(); });
    rs->Close();
}

// A Field object fetched once follows the current row: the same name object reads Ann and then Bob
// after MoveNext. Lookup by name ignores letter case, but get_Name returns the declared spelling.
TEST_F(RecordsetTest, FieldsByPositionOrNameFollowTheCurrentRow) {
    auto rs = db->OpenRecordset("SELECT ContactID, FirstName FROM Contacts ORDER BY ContactID");
    auto fields = rs->get_Fields();
    EXPECT_EQ(fields->get_Count(), 2);
    auto name = fields->get_Item(vb::Variant("FIRSTNAME"));
    EXPECT_EQ(name->get_Name(), "FirstName");
    EXPECT_EQ(name->get_Type(), dao::dbText);
    EXPECT_EQ(name->get_Size(), 50);
    EXPECT_EQ(name->get_Value().toString(), "Ann");
    rs->MoveNext();
    EXPECT_EQ(name->get_Value().toString(), "Bob");
    // Position 0 is ContactID, which holds 2 once the recordset is on Bob's row.
    EXPECT_EQ(fields->get_Item(vb::Variant(int32_t{0}))->get_Value(), vb::Variant(int32_t{2}));
    expectVbError(3265, [&] { fields->get_Item(vb::Variant("Nope")); }, "DAO.Fields",
                  "Item not found in this collection.");
    // Position 2 is one past the last field of this two-column result, so it fails like an unknown
    // name.
    expectVbError(3265, [&] { rs->get_Collect(vb::Variant(int32_t{2})); });
}

// A field named in any order and letter case is the first field of that name, with names all
// ASCII, alike or not, as with one outside it (folded as such).
TEST_F(RecordsetTest, FieldsByNameAreTheFirstOfTheirName) {
    // One name to look up, with the value its field must hold on the first row, Ann's.
    struct Lookup {
        const char* name;
        vb::Variant value;
    };
    // Lookups that hold for every query. FIRSTNAME and firstName must reach the table column
    // (Ann), even when a later alias spelled firstname exists, and Second reaches the alias
    // second.
    const std::vector<Lookup> common = {
        {"FirstName", vb::Variant("Ann")}, {"FIRSTNAME", vb::Variant("Ann")}, {"contactid", vb::Variant(int32_t{1})},
        {"firstName", vb::Variant("Ann")}, {"ContactID", vb::Variant(int32_t{1})}, {"Second", vb::Variant("second")},
    };
    // Valid only in the third query, where the bracketed alias exists; the two spellings share
    // their leading non-ASCII bytes and differ only in the case of the ASCII letters after them.
    const std::vector<Lookup> outsideAscii = {{"\xC3\x84RGER", vb::Variant("folded")}, {"\xC3\x84rger", vb::Variant("folded")}};
    // The second query adds an alias that repeats FirstName in another letter case. The third adds
    // a non-ASCII alias as well.
    const struct {
        const char* query;
        bool withOutsideAscii;
    } cases[] = {
        {"SELECT ContactID, FirstName, 'second' AS second FROM Contacts ORDER BY ContactID", false},
        {"SELECT ContactID, FirstName, 'second' AS firstname, 'second' AS second FROM Contacts ORDER BY ContactID", false},
        {"SELECT ContactID, FirstName, 'second' AS firstname, 'second' AS second, 'folded' AS [\xC3\x84rger] FROM Contacts "
         "ORDER BY ContactID",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto rs = db->OpenRecordset(c.query);
        std::vector<Lookup> lookups = common;
        // Inserting at index 2 mixes the non-ASCII lookups in among the ASCII ones, just before
        // contactid.
        if (c.withOutsideAscii) lookups.insert(lookups.begin() + 2, outsideAscii.begin(), outsideAscii.end());
        for (const Lookup& l : lookups) EXPECT_EQ(rs->get_Collect(vb::Variant(l.name)), l.value) << l.name;
        // The reverse pass repeats every lookup in the opposite order, so each result cannot
        // depend on which names were looked up before it.
        for (auto l = lookups.rbegin(); l != lookups.rend(); ++l) EXPECT_EQ(rs->get_Collect(vb::Variant(l->name)), l->value) << l->name;
        // Near misses that must all fail: a prefix, a longer name, the ASCII tail of the non-ASCII
        // alias, a generated column name that no aliased column carries, and second with a
        // non-ASCII byte inside it.
        for (const char* missing : {"First", "FirstNames", "rger", "Expr1000", "sec\xC3\xB6nd"}) {
            expectVbError(3265, [&] { rs->get_Collect(vb::Variant(missing)); }, "DAO.Fields",
                          "Item not found in this collection.");
        }
        // The Fields collection resolves FIRSTNAME to the table column and its stored spelling,
        // not to the later firstname alias.
        EXPECT_EQ(rs->get_Fields()->get_Item(vb::Variant("FIRSTNAME"))->get_Name(), "FirstName");
    }
}

// Results of one statement run with other values are results of their own: an expression
// column takes its type from each result's own values, a result kept open keeps its fields,
// and a field is found by name in each.
TEST_F(RecordsetTest, ResultsOfOneStatementKeepTheirOwnFields) {
    // The same statement with a different WHERE value. MAX(FirstName) over one row is dbMemo with
    // size 0. Over no row (ContactID = 99) it is Null, typed dbLong with size 4. MAX(ContactID) is
    // dbLong.
    const struct {
        const char* query;
        int16_t type;     // of the expression column
        int32_t size;
        vb::Variant value;
    } cases[] = {
        {"SELECT MAX(FirstName) AS Top, ContactID FROM Contacts WHERE ContactID = 2", dao::dbMemo, 0, vb::Variant("Bob")},
        {"SELECT MAX(FirstName) AS Top, ContactID FROM Contacts WHERE ContactID = 99", dao::dbLong, 4, vb::Null},
        {"SELECT MAX(FirstName) AS Top, ContactID FROM Contacts WHERE ContactID = 4", dao::dbMemo, 0, vb::Variant("Dan")},
        {"SELECT MAX(ContactID) AS Top, ContactID FROM Contacts WHERE ContactID = 3", dao::dbLong, 4, vb::Variant(int32_t{3})},
    };
    std::vector<com::ComPtr<dao::Recordset>> kept;
    // All four recordsets are opened before any of them is read, so each one must keep the fields
    // of its own run rather than those of the latest run.
    for (const auto& c : cases) kept.push_back(db->OpenRecordset(c.query));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(cases[i].query);
        auto fields = kept[i]->get_Fields();
        // ASSERT ends the whole test on the first result with the wrong field count, since every
        // later check in the loop relies on there being two fields.
        ASSERT_EQ(fields->get_Count(), 2);
        auto top = fields->get_Item(vb::Variant("top"));
        EXPECT_EQ(top->get_Name(), "Top");
        EXPECT_EQ(top->get_Type(), cases[i].type);
        EXPECT_EQ(top->get_Size(), cases[i].size);
        EXPECT_EQ(kept[i]->get_Collect(vb::Variant("TOP")), cases[i].value);
        // ContactID keeps its Long type in every result, whatever type Top took.
        EXPECT_EQ(fields->get_Item(vb::Variant("contactid"))->get_Type(), dao::dbLong);
    }
}

// Each row, and each result of the same statement, may be read by names in an order of its
// own, in any letter case, with names that are no field among them: every look-up finds the
// field of its name whatever the reads before it found.
TEST_F(RecordsetTest, FieldsByNameWhateverTheOrderOfEarlierReads) {
    // Each list is the order of the names read on one row. They mix letter cases and include an
    // unknown name (Nope) and a repeated name, and LastName is Null because SetUp sets only
    // FirstName.
    const std::vector<std::vector<const char*>> orders = {
        {"ContactID", "FirstName", "LastName"},
        {"LastName", "contactid", "FIRSTNAME"},
        {"FirstName", "Nope", "ContactID", "LastName"},
        {"FirstName", "FirstName", "lastname"},
        {"ContactID", "LastName", "FirstName"},
    };
    // Folds the name with vb::foldCase and returns the value expected on this row, or nullopt when
    // the name is no field and the lookup must raise 3265.
    const auto expected = [](const char* name, int32_t id, const std::string& first) -> std::optional<vb::Variant> {
        const std::string folded = vb::foldCase(name);
        if (folded == "contactid") return vb::Variant(id);
        if (folded == "firstname") return vb::Variant(first);
        if (folded == "lastname") return vb::Null;
        return std::nullopt;
    };
    // Indexed by row - 1, because the row with ContactID n holds the nth name.
    const char* firstNames[] = {"Ann", "Bob", "Cat", "Dan", "Eve"};
    // Each start id gives a result holding rows id to 5, so the same statement runs three times
    // with different bounds.
    for (int32_t id : {2, 4, 1}) {
        SCOPED_TRACE(id);
        auto rs = db->OpenRecordset("SELECT ContactID, FirstName, LastName FROM Contacts WHERE ContactID >= " +
                                    std::to_string(id) + " ORDER BY ContactID");
        for (int32_t row = id; row <= 5; ++row) {
            // The order is chosen by (row + id) % 5. For example, id 2 uses order 4 on row 2 and
            // order 0 on row 3, so consecutive rows and different results read in different
            // orders.
            const auto& order = orders[static_cast<size_t>(row + id) % orders.size()];
            for (const char* name : order) {
                const std::optional<vb::Variant> want = expected(name, row, firstNames[row - 1]);
                if (want) {
                    EXPECT_EQ(rs->get_Collect(vb::Variant(name)), *want) << name << " in row " << row;
                } else {
                    expectVbError(3265, [&] { rs->get_Collect(vb::Variant(name)); });
                }
            }
            // The move happens after every row, including row 5, so the loop ends with the
            // recordset past the last row.
            rs->MoveNext();
        }
        EXPECT_TRUE(rs->get_Eof());
    }
}

// A recordset stays readable after its database is closed and released. After its own Close, even
// get_Eof raises 3420.
TEST_F(RecordsetTest, OutlivesItsDatabaseButNotItsClose) {
    auto rs = db->OpenRecordset("SELECT FirstName FROM Contacts");
    db->Close();
    db.reset();
    EXPECT_EQ(rs->get_Collect(vb::Variant(int32_t{0})).toString(), "Ann");
    rs->Close();
    expectVbError(3420, [&] { rs->get_Eof(); });
}

// OpenRecordset refuses a statement that returns no rows with 3219. An aggregate query opens
// normally, and its single column sits at position 0.
TEST_F(RecordsetTest, OnlyQueriesOpenRecordsets) {
    expectVbError(3219, [&] { db->OpenRecordset("DELETE FROM Contacts"); });
    EXPECT_EQ(db->OpenRecordset("SELECT COUNT(*) FROM Contacts")->get_Collect(vb::Variant(int32_t{0})),
              vb::Variant(int32_t{5}));
}

// Late binding resolves the name EOF to a dispatch id. A property get with no arguments then
// returns False, because the first row exists.
TEST_F(RecordsetTest, IsACountedComponentObjectWithLateBinding) {
    auto rs = db->OpenRecordset("SELECT FirstName FROM Contacts");
    const com::DispId eof = rs->GetIDsOfNames("EOF");
    ASSERT_NE(eof, com::DISPID_UNKNOWN);
    EXPECT_EQ(rs->Invoke(eof, com::InvokeKind::PropertyGet, {}), vb::Variant(false));
}

}  // namespace
}  // namespace daotest
