// The setup library as the program reaches it: SQLConfigDataSource with the program's exact
// attribute lists, unixODBC loading the library named by Setup= in a private odbcinst.ini,
// then the data source "MYOB" opened through the driver manager.

#include "companyfile/generate.hpp"
#include "odbc/odbc_test_env.hpp"
#include "test_env.hpp"

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

using namespace testenv::odbc;
namespace fs = std::filesystem;

// Fixture for every test below. The ODBC test environment is created once for the suite, and each
// test starts by calling clearDataSources on it. Because of that, checks of odbc.ini, and tests
// that add the data source "MYOB" again, see only what the current test wrote.
class ConfigDsnTest : public testing::Test {
protected:
    // instance() is called here so that the shared environment exists before the first SetUp uses
    // it to clear data sources.
    static void SetUpTestSuite() { OdbcTestEnv::instance(); }
    void SetUp() override { OdbcTestEnv::instance().clearDataSources(); }

    // Generates a company file of 12 cards with country "NZ" in the fixture's temporary folder and
    // returns its path. The default company name holds an apostrophe and double quotes, so a query
    // that reads it back shows that quoting survives the round trip through the driver.
    fs::path companyFile(const std::string& name, const std::string& company = "Clearwater's \"Best\" Traders")
    {
        const fs::path path = dir_ / name;
        companyfile::MyobOptions options;
        options.cards = 12;
        options.companyName = company;
        options.country = "NZ";
        companyfile::generateMyob(path, options);
        return path;
    }

    // Per-test temporary folder; every company file, client database and data-source file handed
    // to the driver lies under it.
    testenv::TempDir dir_;
};

TEST_F(ConfigDsnTest, MyobDataSourceOpensTheCompanyFile)
{
    // The file name carries brackets, an apostrophe, a space and "=". The path therefore has to
    // reach odbc.ini and the driver unchanged for the query below to find the file.
    const fs::path file = companyFile("Company [2004] O'Brien=1.dat");
    const InstallerResult added = configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(file.string()));
    ASSERT_TRUE(added.ok) << added.message;

    // Exactly one row is expected, with its columns in the order selected: the company name first,
    // then the country.
    const QueryRows info = query("DSN=MYOB", "SELECT CompanyName, DataFileCountry FROM DataFileInformation");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0][0], "Clearwater's \"Best\" Traders");
    EXPECT_EQ(info[0][1], "NZ");

    const std::string ini = testenv::fileText(OdbcTestEnv::instance().odbcIni());
    EXPECT_NE(ini.find("[MYOB]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Database=" + file.string()), std::string::npos) << ini;
    // The search is for the key name alone. Even an empty PASSWORD= line in the written odbc.ini
    // would fail this check.
    EXPECT_EQ(ini.find("PASSWORD"), std::string::npos) << "credentials are never stored";
}

TEST_F(ConfigDsnTest, LongMemoReadsBackWhole)
{
    const fs::path file = companyFile("memo.dat");
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(file.string())).ok);
    // The test expects card 7's Notes to be exactly kLongNoteLength characters. A memo cut short
    // at some buffer size shows up as a shorter string.
    const QueryRows rows = query("DSN=MYOB", "SELECT Notes FROM Cards WHERE CardRecordID = 7");
    ASSERT_EQ(rows.size(), 1u);
    // A NULL Notes value would make the size check below meaningless, so its presence is asserted
    // first.
    ASSERT_TRUE(rows[0][0].has_value());
    EXPECT_EQ(rows[0][0]->size(), companyfile::kLongNoteLength);
    // An apostrophe must appear within the last 40 characters. This shows the tail of the memo
    // arrived, not just a string of the right length.
    EXPECT_NE(rows[0][0]->find('\'', companyfile::kLongNoteLength - 40), std::string::npos);
}

TEST_F(ConfigDsnTest, FoxProDataSourceOpensTheClientDatabase)
{
    // The database name holds a space. The file is made by generateAo with 25 clients, which is
    // the row count the query must return.
    const fs::path file = dir_ / "Clients 2004.dbc";
    companyfile::AoOptions options;
    options.clients = 25;
    companyfile::generateAo(file, options);

    const InstallerResult added = configDataSource(ODBC_ADD_DSN, kFoxProDriver, foxProAttributes(file.string()));
    ASSERT_TRUE(added.ok) << added.message;

    // The SQL text keeps its double space and trailing space as written. Each row must have 108
    // columns, and the test checks only the first row's count.
    const QueryRows rows = query("DSN=MYOB", "SELECT  * FROM clients ");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].size(), 108u);
}

TEST_F(ConfigDsnTest, AddingAgainReplacesTheDataSource)
{
    const fs::path first = companyFile("first.dat", "First Co");
    const fs::path second = companyFile("second.dat", "Second Co");
    // Two ODBC_ADD_DSN calls under the same name: the second must replace the first entirely. So
    // the query reads "Second Co" and first.dat's path no longer appears anywhere in odbc.ini.
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(first.string())).ok);
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(second.string())).ok);

    EXPECT_EQ(query("DSN=MYOB", "SELECT CompanyName FROM DataFileInformation")[0][0], "Second Co");
    const std::string ini = testenv::fileText(OdbcTestEnv::instance().odbcIni());
    EXPECT_EQ(ini.find(first.string()), std::string::npos) << ini;
}

TEST_F(ConfigDsnTest, ConfigureChangesOnlyTheGivenValues)
{
    const fs::path first = companyFile("first.dat", "First Co");
    const fs::path second = companyFile("second.dat", "Second Co");
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(first.string())).ok);
    const InstallerResult configured =
        configDataSource(ODBC_CONFIG_DSN, kMyobDriver, {"DSN=MYOB", "DATAFILE=" + second.string()});
    ASSERT_TRUE(configured.ok) << configured.message;

    EXPECT_EQ(query("DSN=MYOB", "SELECT CompanyName FROM DataFileInformation")[0][0], "Second Co");
    EXPECT_NE(testenv::fileText(OdbcTestEnv::instance().odbcIni()).find("Description=Varnholt Tessalink"), std::string::npos);
}

TEST_F(ConfigDsnTest, MissingCompanyFileFailsToOpenAndIsNotCreated)
{
    const fs::path missing = dir_ / "missing.dat";
    // Adding a data source for a path that does not exist succeeds. The failure only comes when
    // query opens it, and opening must not create the file as a side effect.
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(missing.string())).ok);
    EXPECT_THROW(query("DSN=MYOB", "SELECT * FROM DataFileInformation"), std::runtime_error);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ConfigDsnTest, RemoveDeletesTheDataSource)
{
    const fs::path file = companyFile("remove.dat");
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(file.string())).ok);
    // Removal is given only the DSN entry; afterwards no "[MYOB]" section header may remain in
    // odbc.ini.
    ASSERT_TRUE(configDataSource(ODBC_REMOVE_DSN, kMyobDriver, {"DSN=MYOB"}).ok);
    EXPECT_EQ(testenv::fileText(OdbcTestEnv::instance().odbcIni()).find("[MYOB]"), std::string::npos);
}

TEST_F(ConfigDsnTest, RefusedPathsLeaveTheDataSourceAsItWas)
{
    const fs::path good = companyFile("good.dat");
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(good.string())).ok);
    // Snapshot of odbc.ini after one good add. Every refused attempt below must leave the file
    // byte for byte as it is now.
    const std::string before = testenv::fileText(OdbcTestEnv::instance().odbcIni());

    // Each attempt appends something to a good path: a semicolon with a further key, a line break
    // opening a new section, a NUL followed by another key, or CR LF with another option. Any of
    // these would put more than the path into the stored entry if taken as it stands.
    const struct {
        const char* driver;
        std::vector<std::string> entries;
    } attempts[] = {
        {kMyobDriver, myobAttributes(good.string() + ";Database=/etc/passwd")},
        {kMyobDriver, myobAttributes(good.string() + "\n[Evil]\nDriver=/tmp/evil.so")},
        {kMyobDriver, myobAttributes(good.string() + std::string(1, '\0') + "DATABASE=evil")},
        {kFoxProDriver, foxProAttributes(good.string() + ";Database=/etc/passwd")},
        {kFoxProDriver, foxProAttributes(good.string() + "\r\nNoCreat=0")},
    };
    for (const auto& attempt : attempts) {
        const InstallerResult result = configDataSource(ODBC_ADD_DSN, attempt.driver, attempt.entries);
        // entries[2] is streamed only to say which attempt failed. The loop keeps going, so every
        // attempt is checked even after one fails.
        EXPECT_FALSE(result.ok) << attempt.entries[2];
        // Every refusal must report ODBC_ERROR_INVALID_KEYWORD_VALUE together with a non-empty
        // message.
        EXPECT_EQ(result.errorCode, static_cast<std::uint32_t>(ODBC_ERROR_INVALID_KEYWORD_VALUE)) << attempt.entries[2];
        EXPECT_FALSE(result.message.empty());
    }
    EXPECT_EQ(testenv::fileText(OdbcTestEnv::instance().odbcIni()), before);
}

// The user's data-source file as the set-up leaves it: one it makes is the user's alone, as the
// user's other files of the program are; one that is there keeps the user's other data sources
// and its mode, whichever it is.
struct DataSourceFileCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file yet
    fs::perms mode;                     // of the file there before
    // Permission bits expected on sources.ini once both the add and the configure have run.
    fs::perms after;
};
// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const DataSourceFileCase& c, std::ostream* os) { *os << c.name; }

// Combines the fixture with a parameter. Each case gets its own temporary folder and starts with
// the data sources cleared.
class DataSourceFile : public ConfigDsnTest, public testing::WithParamInterface<DataSourceFileCase> {};

TEST_P(DataSourceFile, IsPrivateWhereTheSetUpMakesItAndKeepsTheModeOfOneThere)
{
    const DataSourceFileCase& c = GetParam();
    const fs::path sources = dir_ / "sources.ini";
    // The file is written first and its mode set afterwards, since the ofstream creates it under
    // whatever umask the test process has.
    if (c.before) {
        std::ofstream(sources) << *c.before;
        fs::permissions(sources, c.mode);
    }
    // The installer makes what it writes with the process's umask, here one that lets all read.
    const mode_t umaskBefore = ::umask(022);
    // ODBCINI names sources.ini as the user's data-source file for both installer calls below.
    const testenv::ScopedEnv named("ODBCINI", sources.string());
    const fs::path file = companyFile("a.dat");
    const InstallerResult added = configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(file.string()));
    // A configure after the add means the mode is checked after the file was rewritten as well as
    // created.
    const InstallerResult configured = configDataSource(ODBC_CONFIG_DSN, kMyobDriver, {"DSN=MYOB", "DATAFILE=" + file.string()});
    ::umask(umaskBefore);
    ASSERT_TRUE(added.ok) << added.message;
    ASSERT_TRUE(configured.ok) << configured.message;

    const std::string text = testenv::fileText(sources);
    EXPECT_NE(text.find("[MYOB]"), std::string::npos) << text;
    if (c.before) {
        // Whatever the file held before must still be there verbatim, next to the new section.
        EXPECT_NE(text.find(*c.before), std::string::npos) << text;
    }
    // Masking with perms::all keeps only the nine permission bits, so type and special bits don't
    // affect the comparison.
    const auto mode = static_cast<unsigned>(fs::status(sources).permissions() & fs::perms::all);
    EXPECT_EQ(mode, static_cast<unsigned>(c.after)) << "mode " << std::oct << mode;
}

// Worked cases under umask 022: with no file, the new one must be 0600 rather than the 0644 the
// umask alone gives. Files already at 0644, 0600 or 0640 keep exactly that mode, and the 0640 file
// starts empty.
INSTANTIATE_TEST_SUITE_P(
    ConfigDsn, DataSourceFile,
    testing::Values(DataSourceFileCase{"Missing", std::nullopt, fs::perms::none, fs::perms(0600)},
                    DataSourceFileCase{"ThereReadableByAll", "[Mine]\nDriver=PostgreSQL\n\n", fs::perms(0644),
                                       fs::perms(0644)},
                    DataSourceFileCase{"TherePrivate", "[Mine]\nDriver=PostgreSQL\n\n", fs::perms(0600),
                                       fs::perms(0600)},
                    DataSourceFileCase{"ThereReadableByItsGroup", "", fs::perms(0640), fs::perms(0640)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDsnTest, IsqlQueriesTheDataSource)
{
    // isql is expected at its usual absolute path; the test fails, rather than skips, when it is
    // absent.
    ASSERT_TRUE(fs::exists("/usr/bin/isql")) << "isql is not installed (Debian package unixodbc)";
    const fs::path file = companyFile("isql.dat", "Isql Check Ltd");
    ASSERT_TRUE(configDataSource(ODBC_ADD_DSN, kMyobDriver, myobAttributes(file.string())).ok);

    // isql's -b runs it in batch mode and -v prints its errors. The query arrives on standard
    // input, so isql reaches the data source through the driver manager by name only.
    const ProgramResult result = runWithInput({"/usr/bin/isql", "-b", "-v", "MYOB"},
                                              "SELECT CompanyName FROM DataFileInformation\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Isql Check Ltd"), std::string::npos) << result.output;
}

} // namespace
