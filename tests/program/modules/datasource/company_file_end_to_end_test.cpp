// The checks as the program runs them: unixODBC's installer with the stand-in drivers, the
// record library and the registry helper registered into a private registry, generated
// company files and client databases.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "checks_fixture.hpp"
#include "datasource/odbc_installer.hpp"
#include "odbc/odbc_test_env.hpp"

namespace {

namespace odbc = testenv::odbc;
using namespace checkstest;

// Runs the checks against systemOdbcInstaller as set up by OdbcTestEnv, with libraries registered
// through the fixture and company files built by the companyfile tool or edited with SQLite.
// SetUpTestSuite builds the shared ODBC environment once. Each SetUp clears its data sources,
// registers both libraries and names a schema folder, so every test starts without a "MYOB" data
// source. Tests then compare the boxes, the log, the Database= that the installer wrote to
// odbc.ini and, when the data source exists, a query through it.
class EndToEnd : public ChecksEnvironment {
protected:
    // Calling instance() here builds the shared environment before the first SetUp calls
    // clearDataSources on it.
    static void SetUpTestSuite() { odbc::OdbcTestEnv::instance(); }

    // Only a path: each test makes the file itself with makeCompanyFile.
    std::string companyFile = (dir / "Harbourline.dat").string();

    void SetUp() override {
        ChecksEnvironment::SetUp();
        // Without this a "MYOB" entry left by an earlier test would show in dataSourceDatabase.
        odbc::OdbcTestEnv::instance().clearDataSources();
        registerServer("libtessadeck.so");
        registerServer("libtlregistryhelper.so");
        pointSchemaPathAt(dir / "schema");
    }

    // The fixed seed and card count make the file the same each run. The default name has an
    // apostrophe, which must come through the log line and the SQL query unchanged.
    void makeCompanyFile(const std::string& file, const std::string& company = "O'Connell Holdings") {
        auto made = testenv::run({testenv::binary("companyfile").string(), "myob", file, "--cards", "3", "--seed", "7",
                                  "--company", company, "--country", "NZ"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void sql(const std::string& file, const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
        // The message is copied before sqlite3_free and the handle closed before the assertion,
        // because a failing ASSERT returns from the method at once.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
    // The Database= of the data source "MYOB" in the private odbc.ini ("" when there is none).
    std::string dataSourceDatabase() {
        const std::string text = read(odbc::OdbcTestEnv::instance().odbcIni());
        const auto section = text.find("[MYOB]");
        if (section == std::string::npos) return "";
        // Takes the first "Database" after the header; a [MYOB] section without that key would
        // pick up one from a later section.
        const auto key = text.find("Database", section);
        if (key == std::string::npos) return "";
        // key + 8 skips the eight letters of "Database", then any blanks, tabs and "="; for
        // "Database = /x/a.dat" the value is "/x/a.dat".
        const auto value = text.find_first_not_of(" \t=", key + 8);
        return text.substr(value, text.find('\n', value) - value);
    }
};

TEST_F(EndToEnd, ACompanyFileWithOneCompanyRowConnects) {
    makeCompanyFile(companyFile);
    EXPECT_TRUE(datasource::MYOBExists(companyFile));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(globals::ConnectedCompanyName, "O'Connell Holdings");
    EXPECT_EQ(globals::ConnectedDataFileCountry, "NZ");
    EXPECT_EQ(logLines(), std::vector<std::string>{"Connection OK: O'Connell Holdings Path " + companyFile +
                                                   " Registered for NZ"});
    EXPECT_EQ(dataSourceDatabase(), companyFile);
    EXPECT_EQ(read(oadrd()), "[MYOB]\nTYPE=MYOB\nCONNECT_STRING=\nSCHEMA_PATH=\nREMARKS=\n");
    // The data source reads the company file.
    EXPECT_EQ(odbc::query("DSN=MYOB", "SELECT CompanyName FROM DataFileInformation")[0][0], "O'Connell Holdings");
}

TEST_F(EndToEnd, AnythingButExactlyOneCompanyRowFails) {
    struct Case {
        const char* what;
        const char* change;
    } cases[] = {
        {"no row", "DELETE FROM DataFileInformation"},
        {"two rows", "INSERT INTO DataFileInformation SELECT * FROM DataFileInformation"},
        {"three rows",
         "INSERT INTO DataFileInformation SELECT * FROM DataFileInformation;"
         "INSERT INTO DataFileInformation SELECT * FROM DataFileInformation LIMIT 1"},
    };
    for (const auto& c : cases) {
        const std::string file = (dir / (std::string(c.what) + ".dat")).string();
        makeCompanyFile(file);
        sql(file, c.change);
        boxes.clear();
        std::filesystem::remove(dir / "program" / "Tessaline.LOG");
        // A sentinel showing that a failed count leaves the company name as it was.
        globals::ConnectedCompanyName = "unchanged";
        EXPECT_FALSE(datasource::MYOBExists(file)) << c.what;
        EXPECT_EQ(prompts(), std::vector<std::string>{kConnectionFailed}) << c.what;
        EXPECT_EQ(boxes[0].style, kCriticalOk);
        EXPECT_EQ(boxes[0].title, "Tessaline");
        // No row, two rows and three rows all give this same line.
        EXPECT_EQ(logLines(), std::vector<std::string>{"Error: 0 Records from Company Info."}) << c.what;
        EXPECT_EQ(globals::ConnectedCompanyName, "unchanged") << c.what;
    }
}

// A file the driver cannot read as a company file: no box, as before, and the log says which
// file and why in plain words, then the database's own words in the error line.
TEST_F(EndToEnd, ACompanyFileThatCannotBeReadIsLoggedInPlainWordsWithoutABox) {
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make;
        std::string problem;
    } cases[] = {
        {"no company table",
         [this](const std::string& file) {
             makeCompanyFile(file);
             sql(file, "DROP TABLE DataFileInformation");
         },
         "it is a database but not a company file (it holds no table DataFileInformation)"},
        {"a text file", [](const std::string& file) { std::ofstream(file) << "Name,Phone\nAnn Lee,555 0100\n"; },
         "it is a text file, not a company file"},
        {"an empty file", [](const std::string& file) { std::ofstream{file}; },
         "it is empty (0 bytes), not a company file"},
        {"an empty database", [this](const std::string& file) { sql(file, "PRAGMA user_version = 1"); },
         "it is an empty database (it holds no table), not a company file"},
    };
    for (const auto& c : cases) {
        const std::string file = (dir / (std::string(c.what) + ".dat")).string();
        c.make(file);
        boxes.clear();
        std::filesystem::remove(dir / "program" / "Tessaline.LOG");
        EXPECT_FALSE(datasource::MYOBExists(file)) << c.what;
        EXPECT_TRUE(boxes.empty()) << c.what;
        const std::vector<std::string> lines = logLines();
        // Exactly two lines: the plain-words cause, then the error line with the database's words
        // in the middle.
        ASSERT_EQ(lines.size(), 2u) << c.what << "\n" << logText();
        EXPECT_EQ(lines[0], "Cannot open the company file " + file + ": " + c.problem);
        EXPECT_TRUE(lines[1].starts_with("Error No: ")) << lines[1];
        EXPECT_TRUE(lines[1].ends_with(" - Method Name: FrmConnect.MYOBExists - Custom Msg: Failed to Create MYOB DSN "
                                       "Bad companyfile or ODBC installation."))
            << lines[1];
    }
}

// The driver's "connect failed" for a file its user may not read is told as a want of
// permission. Root may read every file: only another user meets it, so the case has a suite of its
// own, skipped as root, which ctest says.
using EndToEndAsAUser = EndToEnd;

TEST_F(EndToEndAsAUser, ACompanyFileTheUserMayNotReadIsLoggedAsSuch) {
    // Root may read any file, so the case can only run as another user.
    if (::geteuid() == 0) GTEST_SKIP() << "root may read every file";
    makeCompanyFile(companyFile);
    std::filesystem::permissions(companyFile, std::filesystem::perms::none);
    EXPECT_FALSE(datasource::MYOBExists(companyFile));
    // Read and write are restored before any ASSERT can return early, so the file can still be
    // cleaned up afterwards.
    std::filesystem::permissions(companyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(boxes.empty());
    ASSERT_FALSE(logLines().empty()) << logText();
    EXPECT_TRUE(logLines()[0].starts_with("Cannot open the company file " + companyFile + ": you may not read it (it belongs to "))
        << logText();
}

TEST_F(EndToEnd, BlanksAroundThePathCountForTheFileTestButNotForTheDataSource) {
    makeCompanyFile(companyFile);
    const std::string typed = companyFile + "  ";
    // The file test uses the path as typed, blanks included, so without a file of that name the
    // check fails with the missing-file box.
    EXPECT_FALSE(datasource::MYOBExists(typed)) << "no file is named with the blanks";
    EXPECT_EQ(prompts(), std::vector<std::string>{kMissingCompanyFile});

    boxes.clear();
    std::filesystem::copy_file(companyFile, typed);  // now a file of that name exists too
    EXPECT_TRUE(datasource::MYOBExists(typed));
    EXPECT_TRUE(boxes.empty());
    // Once the blank-named copy exists, the data source still names the trimmed path, i.e. the
    // original file.
    EXPECT_EQ(dataSourceDatabase(), companyFile) << "DATAFILE= names the trimmed path";
}

TEST_F(EndToEnd, APathThatWouldAddAnAttributeIsRefusedAndTheDriverFoundInstalled) {
    // The registry does not mark the driver; unixODBC's odbcinst.ini lists it.
    const std::string file = (dir / "Harbour;DSN=OTHER.dat").string();
    makeCompanyFile(file);
    // The semicolon in the path would add an attribute to the NUL-separated list, so the driver
    // refuses the data source.
    EXPECT_FALSE(datasource::MYOBExists(file));
    EXPECT_EQ(prompts(), std::vector<std::string>{kDsnNotCreated});
    // The driver's own words come through the installer into the log.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"ODBC data source \"MYOB\" refused by the driver \"MYOB ODBC\": "
                                                    "The DATAFILE path contains \";\"; such a path cannot be stored "
                                                    "in a data source.",
                                                    "Could not create MYOB ODBC Direct DSN"}));
    // After the refusal there is no data source entry and no schema file.
    EXPECT_EQ(dataSourceDatabase(), "");
    EXPECT_FALSE(std::filesystem::exists(oadrd()));
}

TEST_F(EndToEnd, TheInstallerSaysWhereItLooksForADriversSetUp) {
    const datasource::OdbcInstaller installer = datasource::systemOdbcInstaller();
    const std::string list = (odbc::OdbcTestEnv::instance().folder() / "odbcinst.ini").string();
    const datasource::DriverSetup myob = installer.driverSetup("MYOB ODBC");
    EXPECT_EQ(myob.driverList, list);
    // Compared through canonical because the two paths may differ by symlinks or relative form.
    EXPECT_EQ(std::filesystem::canonical(myob.setupLibrary),
              std::filesystem::canonical(testenv::binary("libtlodbcsetup.so")));
    const datasource::DriverSetup unknown = installer.driverSetup("No Such Driver");
    EXPECT_EQ(unknown.driverList, list);
    // An unknown driver still reports the list that was searched, but with an empty library.
    EXPECT_EQ(unknown.setupLibrary, "");
}

TEST_F(EndToEnd, AnAccountantsOfficeContainerPassesOnceItsDataSourceIsCreated) {
    for (const char* name : {"Clients.dbc", "Upper.DBC"}) {
        const std::string file = (dir / name).string();
        auto made = testenv::run({testenv::binary("companyfile").string(), "ao", file, "--clients", "2"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Asserted first, so that a bad file from the tool fails here rather than inside AOExists.
        ASSERT_TRUE(datasource::IsAOCompanyFile(file));
        EXPECT_TRUE(datasource::AOExists(file)) << name;
        EXPECT_EQ(globals::ConnectedCompanyName, "Accountants Office");
        EXPECT_EQ(globals::ConnectedDataFileCountry, "AO");
        EXPECT_EQ(dataSourceDatabase(), file);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logText(), "");
}

TEST_F(EndToEnd, AnAccountantsOfficePathWithBlanksIsRefusedByTheDriver) {
    const std::string file = (dir / "Clients.dbc").string();
    auto made = testenv::run({testenv::binary("companyfile").string(), "ao", file, "--clients", "2"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Copying makes the path with the trailing blank exist, so it passes the file test and reaches
    // the driver.
    std::filesystem::copy_file(file, file + " ");
    EXPECT_FALSE(datasource::AOExists(file + " ")) << "the options entry takes the path untrimmed";
    EXPECT_EQ(prompts(), std::vector<std::string>{kAODsnNotCreated});
}

}  // namespace
