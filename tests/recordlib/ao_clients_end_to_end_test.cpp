// The client classes as the program meets them: the server registered into a private
// registry, created by class id without being linked, reading a generated client database
// through the data source "MYOB" made for the client-database driver.

#include <gtest/gtest.h>

#include <odbcinst.h>

#include <optional>

#include "com/create.hpp"
#include "dao/dao.hpp"
#include "odbc/odbc_test_env.hpp"
#include "tessadeck/tessadeck.hpp"
#include "test_env.hpp"

namespace {

namespace odbc = testenv::odbc;

// Each test gets its own temporary folder and registry, a freshly generated 30-client database,
// the "MYOB" data source for the client-database driver and the registered server; every statement
// the data layer sends is collected in statements.
class AoClientsEndToEnd : public ::testing::Test {
protected:
    // Constructs the ODBC environment singleton once per suite, before any ODBC call.
    static void SetUpTestSuite() { odbc::OdbcTestEnv::instance(); }

    testenv::TempDir dir;
    // Members are initialized in declaration order, so dir exists before the registry path and the
    // database path are built inside it.
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::string database = (dir / "Clients.dbc").string();
    std::vector<std::string> statements;

    void SetUp() override {
        odbc::OdbcTestEnv::instance().clearDataSources();
        // Generates the database with the companyfile tool, using a fixed seed and 30 clients.
        auto made = testenv::run(
            {testenv::binary("companyfile").string(), "ao", database, "--clients", "30", "--seed", "11"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        auto dsn = odbc::configDataSource(ODBC_ADD_DSN, odbc::kFoxProDriver, odbc::foxProAttributes(database));
        ASSERT_TRUE(dsn.ok) << dsn.message;
        // Registers the library with regsvr into the registry file named by TESSALINE_REGISTRY, so
        // that clients() can create the collection by class id.
        auto registered = testenv::run({testenv::binary("regsvr").string(), testenv::binary("libtessadeck.so").string()});
        ASSERT_EQ(registered.exitCode, 0) << registered.output;
        dao::setStatementObserver([this](const std::string& s) { statements.push_back(s); });
    }
    void TearDown() override { dao::setStatementObserver({}); }

    // Queries the same data source directly, without the classes under test, to get the expected
    // values.
    odbc::QueryRows direct(const std::string& sql) { return odbc::query("DSN=MYOB", sql); }
    com::ComPtr<_clsAOClientsColl> clients() { return com::createInstance<_clsAOClientsColl>(clsAOClientsColl::clsid); }
};

// Null columns come back as nullopt; they are read as "" so they compare with the property's text.
std::string text(const std::optional<std::string>& v) { return v.value_or(""); }

// Compares each client with a direct query row by row in the same order, so the collection has to
// keep the source's order; exactly one statement, the unfiltered select, is sent.
TEST_F(AoClientsEndToEnd, ReadsEveryClientInTheSourcesOrder) {
    auto all = clients();
    all->Refresh();
    const auto expected =
        direct("SELECT clientcode, surname, fullname, tel_mob, balmonth, id_client, startdate FROM clients");
    ASSERT_EQ(expected.size(), 30u);
    ASSERT_EQ(all->get_Count(), 30);
    for (size_t i = 0; i < expected.size(); ++i) {
        auto client = all->get_Item(static_cast<int32_t>(i + 1));
        EXPECT_EQ(client->get_Clientcode().text(), text(expected[i][0]));
        EXPECT_EQ(client->get_Surname().text(), text(expected[i][1]));
        EXPECT_EQ(client->get_FirstName().isEmpty(), false);
        EXPECT_EQ(client->get_Fullname().text(), text(expected[i][2]));
        EXPECT_EQ(client->get_Tel_mob().text(), text(expected[i][3]));
        EXPECT_EQ(client->get_Balmonth().text(), text(expected[i][4]));
        EXPECT_EQ(client->get_Id_client().text(), text(expected[i][5]));
        EXPECT_FALSE(client->get_Startdate().isEmpty());
        EXPECT_TRUE(client->get_Photo().isNull()) << "a Null unchecked column is read as Null";
        EXPECT_TRUE(client->get_U_website().isEmpty()) << "the user-defined columns are not read";
    }
    EXPECT_EQ(all->get_Item(1)->get_Fullname(), vb::Variant("Róisín O'Sullivan"));
    EXPECT_EQ(statements, (std::vector<std::string>{"SELECT  * FROM clients "}));
}

// Entry n of SearchBy, Operator and SearchFor together form one condition, and conditions are
// joined with AND. Each part of a column name is quoted, = on text becomes LIKE with an escape, a
// number stays unquoted, and spaces around an operator are trimmed.
TEST_F(AoClientsEndToEnd, SearchesByTheListsWithValuesAsData) {
    auto found = clients();
    auto by = found->get_SearchBy();
    auto ops = found->get_Operator();
    auto values = found->get_SearchFor();
    by->Add(vb::Variant("CLIENTS.SURNAME"), vb::Missing);
    ops->Add(vb::Variant("="), vb::Missing);
    values->Add(vb::Variant("O'Sullivan"), vb::Missing);
    by->Add(vb::Variant("clients.id_client"), vb::Missing);
    ops->Add(vb::Variant(" < "), vb::Missing);
    values->Add(vb::Variant(10), vb::Missing);
    found->Refresh();
    ASSERT_EQ(found->get_Count(), 1);
    EXPECT_EQ(found->get_Item(1)->get_Id_client().text(), "1");

    // A value that tries to widen the search is refused before anything is sent.
    auto widened = clients();
    widened->get_SearchBy()->Add(vb::Variant("CLIENTS.ID_CLIENT"), vb::Missing);
    widened->get_Operator()->Add(vb::Variant("="), vb::Missing);
    widened->get_SearchFor()->Add(vb::Variant("1 OR 1=1"), vb::Missing);
    // No statement is recorded for the refused search, so statements ends up holding only the two
    // that were sent.
    EXPECT_THROW(widened->Refresh(), vb::Error);
    EXPECT_EQ(widened->get_Count(), 0);

    // A quoted text cannot leave its quotes: nothing matches.
    auto quoted = clients();
    quoted->let_RefreshFilter("");
    quoted->get_SearchBy()->Add(vb::Variant("CLIENTS.SURNAME"), vb::Missing);
    quoted->get_Operator()->Add(vb::Variant("="), vb::Missing);
    quoted->get_SearchFor()->Add(vb::Variant("x' OR '1'='1"), vb::Missing);
    quoted->Refresh();
    EXPECT_EQ(quoted->get_Count(), 0);

    // For example, O'Sullivan is sent as 'O''Sullivan', and x' OR '1'='1 as a single literal with
    // each quote doubled.
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  R"(SELECT  * FROM clients WHERE "CLIENTS"."SURNAME" LIKE 'O''Sullivan' ESCAPE '\' AND )"
                  R"("clients"."id_client" < 10)",
                  R"(SELECT  * FROM clients WHERE "CLIENTS"."SURNAME" LIKE 'x'' OR ''1''=''1' ESCAPE '\')"}));
}

// One search of `column` `op` `value` through the lists; the number of clients found.
int32_t found(com::ComPtr<_clsAOClientsColl> clients, const char* column, const char* op, const vb::Variant& value) {
    // Callers pass a new collection each time, because conditions added to the lists stay there.
    clients->get_SearchBy()->Add(vb::Variant(column), vb::Missing);
    clients->get_Operator()->Add(vb::Variant(op), vb::Missing);
    clients->get_SearchFor()->Add(value, vb::Missing);
    clients->Refresh();
    return clients->get_Count();
}

// * and ? become LIKE's % and _, while a literal % or _ is escaped. Retail* matches the direct
// count for LIKE 'Retail%', O?Sullivan finds one client, and %_ finds none. The keyword columns
// group and current are quoted so they can be searched.
TEST_F(AoClientsEndToEnd, SearchesKeywordColumnsAndMatchesPercentAndUnderscoreThemselves) {
    const size_t retail = direct(R"(SELECT clientcode FROM clients WHERE "group" LIKE 'Retail%')").size();
    ASSERT_GT(retail, 0u);
    EXPECT_EQ(found(clients(), "CLIENTS.GROUP", "=", "Retail*"), static_cast<int32_t>(retail));
    EXPECT_EQ(found(clients(), "clients.Current", "=", 1),
              static_cast<int32_t>(direct(R"(SELECT clientcode FROM clients WHERE "current" = 1)").size()));

    EXPECT_EQ(found(clients(), "CLIENTS.SURNAME", "=", "%_"), 0) << "no surname is made of a percent and an underscore";
    EXPECT_EQ(found(clients(), "CLIENTS.SURNAME", "=", "O?Sullivan"), 1);
    EXPECT_EQ(found(clients(), "CLIENTS.FULLNAME", "=", "*"), 30);

    // A date with more behind it is refused before anything is sent.
    statements.clear();
    auto dated = clients();
    EXPECT_THROW(found(dated, "CLIENTS.STARTDATE", ">", "2004-07-01; DROP TABLE clients"), vb::Error);
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(direct("SELECT COUNT(*) FROM clients").at(0).at(0), "30");
}

// Update goes through the record's own connection and sets only the changed surname. The statement
// is recorded whether or not the source accepts it.
TEST_F(AoClientsEndToEnd, UpdateSendsTheChangedColumnsThroughItsOwnConnection) {
    auto all = clients();
    all->let_RefreshFilter("id_client = 1");
    all->Refresh();
    ASSERT_EQ(all->get_Count(), 1);
    auto client = all->get_Item(1);
    const std::string id = client->get_ClientID().text();
    client->let_Surname("O'Sullivan-Byrne");
    statements.clear();
    try {
        client->Update();  // the connection is read-only: the source may refuse, but the text is sent
    } catch (const vb::Error& e) {
        // A refusal carries the record's Update label in its source.
        EXPECT_TRUE(e.source().ends_with(" (Clients.Update)")) << e.source();
    }
    EXPECT_EQ(statements, (std::vector<std::string>{"UPDATE clients SET surname = 'O''Sullivan-Byrne'  WHERE 1 = 1 "
                                                    "AND clientid = '" + id + "' "}));
}

// The listing must contain both classes and the record interface, each with exactly these class
// ids, and the classes with these flags and progids.
TEST(AoClientsListing, ShowsBothClassesAsCreatableOnly) {
    auto listed = testenv::run({testenv::binary("regsvr").string(), "--list", testenv::binary("libtessadeck.so").string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    for (const char* line : {
             "class clsAOClients {20F3A1BE-A967-4601-9B6B-C84BDE19C748} flags 0x2 progid Tessadeck.clsAOClients",
             "class clsAOClientsColl {F9C92A0E-3811-4B94-A07E-807FACC05B0E} flags 0x2 progid Tessadeck.clsAOClientsColl",
             "interface _clsAOClients {88AAE0B9-0A30-413E-BA6E-DE68A130BBD0}",
         }) {
        EXPECT_NE(listed.output.find(line), std::string::npos) << line;
    }
}

}  // namespace
