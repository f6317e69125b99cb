// The library as the program meets it: registered into a private registry, created by class
// id without being linked, reading a generated company file through the data source "MYOB".

#include <gtest/gtest.h>

#include <odbcinst.h>

#include <algorithm>
#include <optional>

#include "com/create.hpp"
#include "dao/dao.hpp"
#include "odbc/odbc_test_env.hpp"
#include "tessadeck/tessadeck.hpp"
#include "test_env.hpp"

namespace {

namespace odbc = testenv::odbc;

// Each test builds its own temporary directory, registry file, generated company file, data source
// and registration, so no test sees another's state; dir is declared first because registryFile
// and companyFile are built from it and members initialize in declaration order.
class MyobEndToEnd : public ::testing::Test {
protected:
    // Creates the shared ODBC test environment once for the whole suite, before the first SetUp
    // clears its data sources.
    static void SetUpTestSuite() { odbc::OdbcTestEnv::instance(); }

    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::string companyFile = (dir / "Harbourline.dat").string();
    // Every statement text the data-access library reports while the observer installed in SetUp
    // is set, in the order sent.
    std::vector<std::string> statements;

    void SetUp() override {
        // Data sources from an earlier test are removed before this test's source is added.
        odbc::OdbcTestEnv::instance().clearDataSources();
        // The card count and the company name, apostrophe included, are the values the tests below
        // check: 25 cards and "O'Connell Holdings".
        auto made = testenv::run({testenv::binary("companyfile").string(), "myob", companyFile, "--cards", "25", "--seed",
                                  "7", "--company", "O'Connell Holdings"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The data source is configured only after the company file exists, because its attributes
        // carry that file's path.
        auto dsn = odbc::configDataSource(ODBC_ADD_DSN, odbc::kMyobDriver, odbc::myobAttributes(companyFile));
        ASSERT_TRUE(dsn.ok) << dsn.message;
        // A fatal assertion here stops the test before its body runs, so no test reads from a
        // half-prepared environment.
        auto registered = testenv::run({testenv::binary("regsvr").string(), testenv::binary("libtessadeck.so").string()});
        ASSERT_EQ(registered.exitCode, 0) << registered.output;
        // The library and this test share the one data-access library, so the observer sees its statements.
        dao::setStatementObserver([this](const std::string& s) { statements.push_back(s); });
    }
    // The observer's lambda captures this fixture, so it is cleared before the fixture is
    // destroyed.
    void TearDown() override { dao::setStatementObserver({}); }

    // Reads the same data source without the library, giving the values the library's records must
    // match.
    odbc::QueryRows direct(const std::string& sql) { return odbc::query("DSN=MYOB", sql); }
};

// A Null column arrives as an empty optional; mapping it to "" matches how the records read Null
// text.
std::string text(const std::optional<std::string>& v) { return v.value_or(""); }

// Both the collection and the direct query read Cards without an ORDER BY, so the row-by-row
// comparison relies on both reads returning rows in the same order.
TEST_F(MyobEndToEnd, ReadsEveryCardWithNullAsEmptyText) {
    auto cards = com::createInstance<_clsCardsColl>(clsCardsColl::clsid);
    cards->Refresh();
    const auto expected = direct("SELECT CardRecordID, LastName, CardTypeID, Notes, CurrencyID FROM Cards");
    ASSERT_EQ(cards->get_Count(), static_cast<int32_t>(expected.size()));
    ASSERT_EQ(expected.size(), 25u);
    bool sawNullNotes = false;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Items are taken by a 1-based index, so row i of the direct query is item i + 1.
        auto card = cards->get_Item(static_cast<int32_t>(i + 1));
        EXPECT_EQ(card->get_CardRecordID().text(), text(expected[i][0]));
        EXPECT_EQ(card->get_LastName().text(), text(expected[i][1]));
        EXPECT_EQ(card->get_CardTypeID().text(), text(expected[i][2]));
        EXPECT_EQ(card->get_CurrencyID().text(), text(expected[i][4]));
        // Column 3 is Notes in the direct query's SELECT list.
        if (!expected[i][3]) {
            sawNullNotes = true;
            EXPECT_EQ(card->get_Notes(), vb::Variant(""));
        }
    }
    EXPECT_TRUE(sawNullNotes) << "the generated file should hold a card without notes";
    // The library reads all columns with SELECT *; with no filter or sort set, the text ends with
    // the space after the table name.
    EXPECT_EQ(statements, (std::vector<std::string>{"SELECT * FROM Cards "}));
}

TEST_F(MyobEndToEnd, ReadsAddressesAndTheCompanyRow) {
    auto addresses = com::createInstance<_clsAddressColl>(clsAddressColl::clsid);
    // The filter and sort order set before Refresh become the WHERE and ORDER BY clauses of the
    // statement checked at the end of the test.
    addresses->let_RefreshFilter("Location = 1");
    addresses->let_SortOrder("AddressID");
    addresses->Refresh();
    const auto expected = direct("SELECT AddressID, Street, Salutation FROM Address WHERE Location = 1 ORDER BY AddressID");
    ASSERT_EQ(addresses->get_Count(), static_cast<int32_t>(expected.size()));
    ASSERT_GT(expected.size(), 0u);
    auto first = addresses->get_Item(1);
    EXPECT_EQ(first->get_AddressID().text(), text(expected[0][0]));
    EXPECT_EQ(first->get_Street().text(), text(expected[0][1]));
    EXPECT_EQ(first->get_Location().text(), "1");

    // The company table holds one row, whose name is the one given to the generator.
    auto info = com::createInstance<_clsDataFileInformationColl>(clsDataFileInformationColl::clsid);
    info->Refresh();
    ASSERT_EQ(info->get_Count(), 1);
    auto company = info->get_Item(1);
    EXPECT_EQ(company->get_CompanyName(), vb::Variant("O'Connell Holdings"));
    EXPECT_EQ(company->get_DataFileCountry(), vb::Variant("AU"));
    EXPECT_TRUE(company->get_LastPurgeDate().isEmpty());  // a Null date is never set
    EXPECT_EQ(company->get_PeriodsPerYear().text(), "12");

    EXPECT_EQ(statements, (std::vector<std::string>{"SELECT * FROM Address WHERE Location = 1 ORDER BY AddressID",
                                                    "SELECT * FROM DataFileInformation "}));
}

TEST_F(MyobEndToEnd, QuotesALongNoteWithALateApostrophe) {
    auto cards = com::createInstance<_clsCardsColl>(clsCardsColl::clsid);
    cards->Refresh();
    com::ComPtr<_clsCards> longest;
    for (int32_t i = 1; i <= cards->get_Count(); ++i) {
        auto c = cards->get_Item(i);
        // The strict comparison keeps the earliest card when several share the longest note.
        if (!longest || c->get_Notes().text().size() > longest->get_Notes().text().size()) longest = c;
    }
    const std::string note = longest->get_Notes().text();
    // These two assertions make sure the generated file holds a note long enough to reach past the
    // 32,768th character with an apostrophe there, so the quoting check below has something to
    // prove.
    ASSERT_GT(note.size(), 40'000u);
    ASSERT_NE(note.find('\'', 32'768), std::string::npos);
    // Cleared so that only the statement sent by Update is counted, not Refresh's SELECT.
    statements.clear();
    try {
        longest->Update();  // the connection is read-only: the source may refuse, but the text is sent
    } catch (const vb::Error& e) {
        // A refusal is accepted, as long as its source carries the Update label.
        EXPECT_TRUE(e.source().ends_with(" (clsCards.Update)")) << e.source();
    }
    ASSERT_EQ(statements.size(), 1u);
    std::string doubled;
    // Builds the expected quoting by doubling every apostrophe; the statement must hold the whole
    // doubled note followed by ", ", so Notes is not the last assignment in this UPDATE.
    for (char ch : note) doubled += ch == '\'' ? std::string("''") : std::string(1, ch);
    EXPECT_NE(statements[0].find("Notes = '" + doubled + "', "), std::string::npos);
}

// A filter of only blanks makes Remove return false without sending any statement.
TEST_F(MyobEndToEnd, RemoveWithABlankFilterSendsNothing) {
    auto cards = com::createInstance<_clsCardsColl>(clsCardsColl::clsid);
    EXPECT_FALSE(cards->Remove("  "));
    EXPECT_TRUE(statements.empty());
}

// A plain test with no fixture: it only lists what regsvr reads from the library and registers
// nothing.
TEST(RegsvrListing, ShowsEveryClassWithItsIdentitiesAndMembersInOrder) {
    auto listed = testenv::run({testenv::binary("regsvr").string(), "--list", testenv::binary("libtessadeck.so").string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    const std::string& out = listed.output;
    for (const char* line : {
             "library Tessadeck {058113AE-21E8-413D-861A-C2C31646E2BD} version 1.0 lcid 0x409",
             "class clsMYOBConn {8F2906EB-87A5-4C0D-8B87-41A56D88ED9E} flags 0x2 progid Tessadeck.clsMYOBConn",
             "class clsCards {03B1A1D6-67DD-4CE7-A5C4-B8AF2526235F} flags 0xb progid Tessadeck.clsCards",
             "class clsCardsColl {1CE893DD-8F18-445C-9555-57F91712F6F8} flags 0xb progid Tessadeck.clsCardsColl",
             "class clsAddress {C909D378-610F-4D5C-B144-A9DC562F2659} flags 0xb progid Tessadeck.clsAddress",
             "class clsAddressColl {6FCEEE4E-C8ED-43B0-883C-E16B8803F0EB} flags 0xb progid Tessadeck.clsAddressColl",
             "class clsDataFileInformation {930E16D5-AFAC-4D53-A77D-E22DC1345E7C} flags 0xb",
             "class clsDataFileInformationColl {B0723509-6D05-4F13-9BDE-D8506DEB7801} flags 0xb",
             "class clsInitClients {5015642D-5E98-48E5-8DEF-28A482F334D4} flags 0xb progid Tessadeck.clsInitClients",
             "interface _clsCardsColl {B2B4B789-630F-40E1-911F-C433C3E05683}",
         }) {
        // Each expected line may appear anywhere in the output.
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    // Member order is checked by the position of each line's first occurrence: the RefreshFilter
    // getter, then Item, then Remove.
    const size_t first = out.find("] get    RefreshFilter() As String");
    const size_t item = out.find("Item(ByVal vlIndex As Long) As _clsCards [default]");
    const size_t remove = out.find("Remove(ByVal vsFilter As String) As Boolean");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_LT(first, item);
    EXPECT_LT(item, remove);
}

}  // namespace
