// The two connections: what they open, the row-count conventions and the release.

#include <gtest/gtest.h>

#include <algorithm>

#include "case_names.hpp"
#include "dao_conn.hpp"
#include "globals.hpp"
#include "recordlib_test_support.hpp"
#include "registry/registry.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

using recordlibtest::create;
using testenv::expectVbError;

// One column N holding 1 to n. countAfterMoveLast, when given, replaces RecordCount after
// MoveLast, which lets a test mimic an engine that reports an unknown count.
fakedao::Table rows(int n, std::optional<int32_t> countAfterMoveLast = std::nullopt) {
    fakedao::Table t{{"N"}, {}, countAfterMoveLast};
    for (int i = 1; i <= n; ++i) t.rows.push_back({vb::Variant(i)});
    return t;
}

// Matches a whole log entry exactly, so a single changed option or space fails the check.
bool logged(const std::string& entry) {
    const auto& log = fakedao::script().log;
    return std::find(log.begin(), log.end(), entry) != log.end();
}

class MyobConnection : public recordlibtest::ScriptedTest {};

// Each instance creates a workspace and opens its own read-only connection, and openNow goes up
// and down with each create and release.
TEST_F(MyobConnection, OpensItsOwnReadOnlyOdbcDirectConnectionToMyob) {
    auto conn = create<clsMYOBConn>();
    EXPECT_TRUE(logged("CreateWorkspace NewODBCWorkspace user='' password='' type=1"));
    EXPECT_TRUE(logged("OpenConnection MYOB options=0 readOnly=1 connect=ODBC;UID=;PWD=;DSN=MYOB"));
    EXPECT_EQ(script().openNow, 1);
    auto second = create<clsMYOBConn>();
    EXPECT_EQ(script().openNow, 2);
    second.reset();
    EXPECT_EQ(script().openNow, 1);
    conn.reset();
    EXPECT_EQ(script().openNow, 0);
}

// Setting DSN or databaseName only stores the text. Nothing reopens, so openNow stays 1, and the
// DSN getter starts empty even though the connect text names a data source.
TEST_F(MyobConnection, DsnAndDatabaseNameAreStoredOnly) {
    auto conn = create<clsMYOBConn>();
    EXPECT_EQ(conn->get_DSN(), "");
    conn->let_DSN("Other");
    conn->let_databaseName("/elsewhere.dat");
    EXPECT_EQ(conn->get_DSN(), "Other");
    EXPECT_EQ(conn->get_databaseName(), "/elsewhere.dat");
    EXPECT_EQ(script().openNow, 1);
}

// reported is the RecordCount the fake gives after MoveLast, and expected is what ExecDSNSQL
// returns.
struct CountCase {
    const char* name;
    int rows;
    std::optional<int32_t> reported;
    int32_t expected;
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.name; }

class MyobRowCounts : public MyobConnection, public ::testing::WithParamInterface<CountCase> {};

// ExecDSNSQL opens a dynaset, takes the count after MoveLast, then returns to the first row, so N
// reads 1 whenever there are rows. No rows gives -2, five rows give 5, and a reported -1 comes
// back as 1.
TEST_P(MyobRowCounts, CountsAfterMovingLastAndComesBackToTheFirstRow) {
    const CountCase& c = GetParam();
    script().results["SELECT N FROM T"] = rows(c.rows, c.reported);
    auto conn = create<clsMYOBConn>();
    com::ComPtr<dao::Recordset> rs;
    EXPECT_EQ(conn->ExecDSNSQL("SELECT N FROM T", rs), c.expected);
    ASSERT_TRUE(rs);
    EXPECT_TRUE(logged("OpenRecordset 2 SELECT N FROM T"));  // a dynaset
    if (c.rows == 0) {
        EXPECT_TRUE(rs->get_Eof());
    } else {
        EXPECT_EQ(rs->get_Collect(vb::Variant("N")), vb::Variant(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Conventions, MyobRowCounts,
                         ::testing::Values(CountCase{"NoRows", 0, std::nullopt, -2},
                                           CountCase{"FiveRows", 5, std::nullopt, 5},
                                           CountCase{"UnknownCountMadeAbsolute", 3, -1, 1}),
                         recordlibtest::caseName);

// An empty query returns -2 at once, leaving rs null and sending nothing.
TEST_F(MyobConnection, AnEmptyQueryTouchesNothing) {
    auto conn = create<clsMYOBConn>();
    com::ComPtr<dao::Recordset> rs;
    EXPECT_EQ(conn->ExecDSNSQL("", rs), -2);
    EXPECT_FALSE(rs);
    EXPECT_TRUE(sent().empty());
}

// The return value is True whether or not anything ran, and recs is left as given (7).
TEST_F(MyobConnection, StatementsRunWithOptionsTwoAndAlwaysReturnTrue) {
    auto conn = create<clsMYOBConn>();
    vb::Variant recs = 7;
    EXPECT_TRUE(conn->ExecDSNActionSQL("", recs));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(conn->ExecDSNActionSQL("DELETE FROM Cards WHERE 1 = 0", recs));
    EXPECT_TRUE(logged("Execute 2 DELETE FROM Cards WHERE 1 = 0"));
    EXPECT_EQ(recs, vb::Variant(7));
}

// Errors from statements and queries carry no added label, so their source stays "ODBC".
TEST_F(MyobConnection, StatementErrorsPassUnchanged) {
    script().failures.emplace("BAD", vb::Error(3146, "ODBC", "syntax error"));
    auto conn = create<clsMYOBConn>();
    vb::Variant recs;
    expectVbError(3146, [&] { conn->ExecDSNActionSQL("BAD", recs); }, "ODBC", "syntax error");
    com::ComPtr<dao::Recordset> rs;
    expectVbError(3146, [&] { conn->ExecDSNSQL("BAD", rs); }, "ODBC");
}

// Transactions go to the instance's own workspace, and CommitTrans passes options 0.
TEST_F(MyobConnection, TransactionsRunOnItsOwnWorkspace) {
    auto conn = create<clsMYOBConn>();
    conn->BeginTrans();
    conn->CommitTrans();
    conn->RollBackTrans();
    EXPECT_TRUE(logged("BeginTrans NewODBCWorkspace"));
    EXPECT_TRUE(logged("CommitTrans NewODBCWorkspace 0"));
    EXPECT_TRUE(logged("Rollback NewODBCWorkspace"));
}

TEST_F(MyobConnection, AFailedOpenCarriesTheInitializeLabel) {
    script().openFailure = vb::Error(3151, "ODBC", "ODBC--connection to 'MYOB' failed.");
    expectVbError(3151, [] { create<clsMYOBConn>(); }, "ODBC (clsMYOBConn.Class_Initialize)",
                  "ODBC--connection to 'MYOB' failed.");
}

// Release swallows a close failure, and the close is still logged.
TEST_F(MyobConnection, AFailedCloseIsSwallowedOnRelease) {
    auto conn = create<clsMYOBConn>();
    script().closeFailure = vb::Error(3146, "ODBC", "close failed");
    EXPECT_NO_THROW(conn.reset());
    EXPECT_TRUE(logged("Close connection"));
}

// dir is declared before registryFile, so the temporary folder exists before the registry file
// path inside it is exported, and the two are destroyed in reverse order. SetUp writes the
// workspace password and sets the shared database path before each test opens a connection.
class WorkspaceConnection : public recordlibtest::ScriptedTest {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    void SetUp() override {
        ScriptedTest::SetUp();
        registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE, "Software\\Varnholt Systems\\Tessaline",
                                        "WorkspacePassword", "Abcdefghij123");
        create<clsInitClients>()->let_databaseName("/work/space/myContacts.wks");
    }
};

// Constructing the connection opens the shared path, neither exclusive nor read-only, with the
// password read from the registry.
TEST_F(WorkspaceConnection, OpensTheSharedPathWithTheWorkspacePassword) {
    tessadeck::clsDAOConn conn;
    EXPECT_TRUE(logged("OpenDatabase /work/space/myContacts.wks exclusive=0 readOnly=0 connect=MS Access;pwd=Abcdefghij123"));
}

// Unlike ExecDSNSQL, ExecSQL returns the engine's -1 unchanged and opens with type -1. No rows or
// an empty query give -2, and the empty texts send nothing, so only two statements are recorded.
TEST_F(WorkspaceConnection, ReportsTheCountAsTheEngineDoes) {
    script().results["SELECT N FROM T"] = rows(3, -1);
    script().results["SELECT N FROM Empty"] = rows(0);
    tessadeck::clsDAOConn conn;
    com::ComPtr<dao::Recordset> rs;
    EXPECT_EQ(conn.ExecSQL("SELECT N FROM T", rs), -1);
    EXPECT_TRUE(logged("OpenRecordset -1 SELECT N FROM T"));  // the engine's default type
    EXPECT_EQ(conn.ExecSQL("SELECT N FROM Empty", rs), -2);
    com::ComPtr<dao::Recordset> untouched;
    EXPECT_EQ(conn.ExecSQL("", untouched), -2);
    EXPECT_FALSE(untouched);
    EXPECT_TRUE(conn.ExecActionSQL(""));
    EXPECT_EQ(sent().size(), 2u);
}

// The engine's source "DAO.Workspace" is kept, with the Class_Initialize label appended.
TEST_F(WorkspaceConnection, AFailedOpenCarriesTheInitializeLabel) {
    script().openFailure = vb::Error(3024, "DAO.Workspace", "Could not find file.");
    expectVbError(3024, [] { tessadeck::clsDAOConn conn; }, "DAO.Workspace (clsDAOConn.Class_Initialize)");
}

// The path is one static value in Globals: setting it through one instance changes it for every
// instance and for later connections.
TEST_F(WorkspaceConnection, TheSharedPathIsOneForEveryInstance) {
    auto a = create<clsInitClients>();
    auto b = create<clsInitClients>();
    a->let_databaseName("/other/path.wks");
    EXPECT_EQ(b->get_databaseName(), "/other/path.wks");
    EXPECT_EQ(tessadeck::Globals::gsDatabaseName, "/other/path.wks");
    tessadeck::clsDAOConn conn;
    EXPECT_TRUE(logged("OpenDatabase /other/path.wks exclusive=0 readOnly=0 connect=MS Access;pwd=Abcdefghij123"));
}

}  // namespace
