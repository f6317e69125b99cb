// The company file as the record library reaches it: the data source "MYOB" created through
// the installer with the program's exact attribute list (stand-in driver, private ini files),
// opened through an ODBCDirect workspace read-only, read, and refused a write.

#include <gtest/gtest.h>

#include <odbcinst.h>

#include "companyfile/generate.hpp"
#include "dao/dao.hpp"
#include "odbc/odbc_test_env.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

namespace odbc = testenv::odbc;

// Each test gets a new temporary directory and company file, while the ODBC test environment is
// shared by the whole suite.
class MyobDataSource : public ::testing::Test {
protected:
    static void SetUpTestSuite() { odbc::OdbcTestEnv::instance(); }

    testenv::TempDir dir;
    std::string companyFile = (dir / "Bayside Joinery.dat").string();

    // Data sources left by earlier tests are cleared so ODBC_ADD_DSN meets none already there; the
    // fixed seed and 40 cards make the counts below known in advance.
    void SetUp() override {
        odbc::OdbcTestEnv::instance().clearDataSources();
        companyfile::MyobOptions options;
        options.cards = 40;
        options.seed = 11;
        options.companyName = "Bayside Joinery";
        companyfile::generateMyob(companyFile, options);
        auto made = odbc::configDataSource(ODBC_ADD_DSN, odbc::kMyobDriver, odbc::myobAttributes(companyFile));
        ASSERT_TRUE(made.ok) << made.message;
    }

    std::shared_ptr<dao::Connection> connect() {
        auto ws = dao::engine().CreateWorkspace("NewODBCWorkspace", "", "", dao::dbUseODBC);
        return ws->OpenConnection("MYOB", 0, true, "ODBC;UID=;PWD=;DSN=MYOB");
    }
};

// The generated file holds one company row with 24 fields, and the card count matches
// options.cards.
TEST_F(MyobDataSource, ReadsTheCompanyRowThroughODBCDirect) {
    auto conn = connect();
    auto rs = conn->OpenRecordset("SELECT * FROM DataFileInformation", dao::dbOpenDynaset);
    ASSERT_FALSE(rs->get_Eof());
    rs->MoveLast();
    EXPECT_EQ(rs->get_RecordCount(), 1);
    rs->MoveFirst();
    EXPECT_EQ(rs->get_Collect("CompanyName").toString(), "Bayside Joinery");
    EXPECT_EQ(rs->get_Fields()->get_Count(), 24);

    auto cards = conn->OpenRecordset("SELECT CardRecordID FROM Cards", dao::dbOpenDynaset);
    cards->MoveLast();
    EXPECT_EQ(cards->get_RecordCount(), 40);
}

// COUNT(*) still reads 40 after the refused delete, so nothing was removed.
TEST_F(MyobDataSource, TheReadOnlyConnectionRefusesWrites) {
    auto conn = connect();
    testenv::expectVbError(3027, [&] { conn->Execute("DELETE FROM Cards", 2); });
    auto rs = conn->OpenRecordset("SELECT COUNT(*) FROM Cards", dao::dbOpenDynaset);
    EXPECT_EQ(rs->get_Collect(0).toLong(), 40);
}

}  // namespace
