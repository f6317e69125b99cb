// The checks with a scripted ODBC installer: the calls they make, the driver INI files, the
// driver check, the offer to install a missing driver and every message they show.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "checks_fixture.hpp"
#include "datasource/attribute_lists.hpp"
#include "datasource/odbc_installer.hpp"
#include "shell/shell_open.hpp"

namespace {

using namespace std::string_literals;
using namespace checkstest;

// Each test runs a datasource check against an OdbcInstaller built from lambdas, so no real driver
// is involved. The lambdas record every data-source request and answer from fields that a test
// sets before it calls the check. ScriptedChecks installs this installer in SetUp and puts the
// previous one back in TearDown. DataSourceRefused builds on it: every data-source request fails,
// and an existing company file is ready. Loops over cases clear the boxes and delete the log
// before each case, because each case asserts the exact boxes and log lines it produced.
const std::string kDriversKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
// Prefix for a program's App Paths key; the program's exe name is appended, and the key's default
// value ("" as value name) gives the program path that GetMYOBODBCPath starts from.
const std::string kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// One data-source request as the check passed it. The attribute text is NUL-separated, so tests
// search it with std::string literals that keep the "\0" (see the DATAFILE search below).
struct InstallerCall {
    int request;
    std::string driver;
    std::string attributes;
};

class ScriptedChecks : public ChecksEnvironment {
protected:
    // Every data-source request in call order; an empty vector proves a check stopped before
    // reaching the installer.
    std::vector<InstallerCall> calls;
    // Returned by every scripted data-source request; false makes the installer refuse, which
    // drives the not-created and install-offer paths.
    bool dataSourceResult = true;
    // The installer's driver list; CheckMYOBODBC falls back to it when the registry value does not
    // mark the driver.
    std::vector<std::string> installedDrivers;
    // The installer's words for a refusal, and where it finds the drivers' set-up: by default a
    // driver list and a Setup library that both exist.
    std::string installerWords;
    // Returned for whatever driver is asked about; tests overwrite it per case to make the list or
    // the library missing.
    datasource::DriverSetup driverSetup;
    // Drivers whose set-up was looked up, in order; the refusal tests expect exactly one lookup,
    // for the refusing driver.
    std::vector<std::string> setupAskedFor;

    // The base SetUp runs first because touch, dir and the registry come from ChecksEnvironment.
    void SetUp() override {
        ChecksEnvironment::SetUp();
        driverSetup = {touch("odbcinst.ini"), touch("libtlodbcsetup.so")};
        // setOdbcInstaller hands back the installer it replaces, which is kept so TearDown can
        // restore it. The four callbacks are, in order: the data-source request, the driver list,
        // the refusal words and the driver set-up lookup.
        previous_ = datasource::setOdbcInstaller(
            {[this](int request, const std::string& driver, const std::string& attributes) {
                 calls.push_back({request, driver, attributes});
                 return dataSourceResult;
             },
             [this] { return installedDrivers; }, [this] { return installerWords; },
             [this](const std::string& driver) {
                 setupAskedFor.push_back(driver);
                 return driverSetup;
             }});
        // CheckMYOBODBC creates this helper; the helper test unregisters it to reach the failure
        // path.
        registerServer("libtlregistryhelper.so");
    }
    void TearDown() override {
        // Restored before the base TearDown, so the next test starts from the installer that was
        // there before this one.
        datasource::setOdbcInstaller(std::move(previous_));
        ChecksEnvironment::TearDown();
    }

private:
    datasource::OdbcInstaller previous_;
};

// ---- Missing source file ---------------------------------------------------------------------

// The box is the same whatever is missing; the log names the file and the cause.
TEST_F(ScriptedChecks, AMissingSourceShowsOnlyItsMessageTouchesNoDataSourceAndLogsWhy) {
    // A named pipe in the test folder. Opening it would block, so the check must reject it by file
    // type alone.
    const std::string pipe = (dir / "pipe.dat").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // ao picks AOExists over MYOBExists, so both checks are held to the same missing-file rules.
    // message is the only box expected, and logged is the only log line expected.
    struct Case {
        bool ao;
        std::string path;
        std::string message;
        std::string logged;
    } cases[] = {
        {false, (dir / "missing.dat").string(), kMissingCompanyFile,
         "Cannot open the company file " + (dir / "missing.dat").string() + ": it is not there"},
        {false, "", kMissingCompanyFile, "Cannot open the company file: no company file was chosen"},
        {false, dir.path().string(), kMissingCompanyFile,  // a folder is not a file
         "Cannot open the company file " + dir.path().string() + ": it is a folder, not a file"},
        // Nor is a pipe, which the driver would wait on for ever.
        {false, pipe, kMissingCompanyFile,
         "Cannot open the company file " + pipe + ": it is not a file but a device, a pipe or a socket"},
        {true, (dir / "missing.dbc").string(), kMissingContainer,
         "Cannot open the company file " + (dir / "missing.dbc").string() + ": it is not there"},
        {true, "", kMissingContainer, "Cannot open the company file: no company file was chosen"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        std::filesystem::remove(dir / "program" / "Tessaline.LOG");
        // The AO cases use a .dbc path and expect kMissingContainer; every other case expects
        // kMissingCompanyFile, so the box text depends only on which check ran.
        const bool result = c.ao ? datasource::AOExists(c.path) : datasource::MYOBExists(c.path);
        EXPECT_FALSE(result) << c.path;
        ASSERT_EQ(boxes.size(), 1u) << c.path;
        EXPECT_EQ(boxes[0].prompt, c.message);
        EXPECT_EQ(boxes[0].style, kCriticalOk);
        EXPECT_EQ(boxes[0].title, "Tessaline");
        EXPECT_EQ(logLines(), std::vector<std::string>{c.logged});
    }
    // None of the six cases reached the installer: the file test fails before any data source is
    // made.
    EXPECT_TRUE(calls.empty());
}

TEST_F(ScriptedChecks, APathWithANulNamesNoFileEvenWhenItsStartDoes) {
    const std::string file = touch("Harbour.dat");
    // The s literal keeps the NUL and "DSN=OTHER" in the string. MYOBExists must reject the whole
    // string, even though the part before the NUL names a real file.
    EXPECT_FALSE(datasource::MYOBExists(file + "\0DSN=OTHER"s));
    EXPECT_EQ(prompts(), std::vector<std::string>{kMissingCompanyFile});
    EXPECT_TRUE(calls.empty());
}

// ---- Creating the MYOB data source -------------------------------------------------------------

TEST_F(ScriptedChecks, CreateMYOBDSNPassesTheMyobListWithTheTrimmedPathToTheMyobDriver) {
    // With no SchemaPath setting the data source counts as not created (see
    // ADataSourceWithoutItsSchemaSectionCountsAsNotCreated), so the test names a schema folder
    // first.
    pointSchemaPathAt(dir / "schema");
    // Two blanks before the path and one after, so that both kinds of trimming are tested.
    const std::string typed = "  " + (dir / "Harbour.dat").string() + " ";
    EXPECT_TRUE(datasource::CreateMYOBDSN(typed));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request, 1);
    EXPECT_EQ(calls[0].driver, "MYOB ODBC");
    // The attribute list equals MyobAttributeList of the untrimmed text, so the trimming happens
    // inside MyobAttributeList and not before it.
    EXPECT_EQ(calls[0].attributes, datasource::MyobAttributeList(typed));
    // With the blanks around "Harbour.dat", the list still holds "\0DATAFILE=<dir>/Harbour.dat\0":
    // the trimmed path, set apart as a whole entry.
    EXPECT_NE(calls[0].attributes.find("\0DATAFILE="s + (dir / "Harbour.dat").string() + "\0"s), std::string::npos);
}

TEST_F(ScriptedChecks, CreateMYOBDSNWithoutAFileOrWhenTheInstallerRefusesIsFalse) {
    pointSchemaPathAt(dir / "schema");
    // An empty path returns false without calling the installer.
    EXPECT_FALSE(datasource::CreateMYOBDSN(""));
    EXPECT_TRUE(calls.empty());
    dataSourceResult = false;
    // A refusal is still exactly one call, with no retry.
    EXPECT_FALSE(datasource::CreateMYOBDSN("/data/Harbour.dat"));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(oadrd())) << "no schema section without a data source";
}

// ---- The driver's INI files --------------------------------------------------------------------

TEST_F(ScriptedChecks, TheSchemaSectionIsWrittenIntoTheFolderThatOpenRdaNames) {
    pointSchemaPathAt(dir / "schema");
    // With request 1 the section is written with these five lines, every value left empty.
    EXPECT_TRUE(datasource::ConfigMYOBSchemaFile(1));
    EXPECT_EQ(read(oadrd()), "[MYOB]\nTYPE=MYOB\nCONNECT_STRING=\nSCHEMA_PATH=\nREMARKS=\n");
}

TEST_F(ScriptedChecks, TheSchemaSectionIsReplacedWholeAndOtherSectionsKept) {
    pointSchemaPathAt(dir / "schema");
    // Seeds a comment line, an [OTHER] section, a stale [MYOB] section with an extra key, and a
    // trailing [LAST] section to check what the rewrite keeps.
    std::ofstream(oadrd()) << "; driver schemas\n[OTHER]\nTYPE=OTHER\n\n[MYOB]\nTYPE=OLD\nSTALE=1\n\n[LAST]\nA=1\n";
    EXPECT_TRUE(datasource::ConfigMYOBSchemaFile(1));
    const std::string text = read(oadrd());
    EXPECT_NE(text.find("; driver schemas\n[OTHER]\nTYPE=OTHER\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MYOB]\nTYPE=MYOB\nCONNECT_STRING=\nSCHEMA_PATH=\nREMARKS=\n"), std::string::npos) << text;
    // The old [MYOB] body is dropped, not merged, so STALE=1 must not survive.
    EXPECT_EQ(text.find("STALE"), std::string::npos) << text;
    EXPECT_NE(text.find("[LAST]\nA=1"), std::string::npos) << text;
}

// Each refusal is logged with the file or folder that was looked for.
TEST_F(ScriptedChecks, WithoutAUsableSchemaPathNothingIsWrittenAndTheResultIsFalse) {
    const std::string settings = (dir / "windows" / "openrda.ini").string();
    // The no-section, no-key, empty-value and "NotFound" cases all give this one line; "NotFound"
    // counts the same as a missing value.
    const std::string noFolder = "MYOB ODBC driver settings name no schema folder ([Common] SchemaPath): " + settings;
    struct Case {
        const char* what;
        std::string openRda;  // "-" for no file at all
        std::string logged;
    } cases[] = {
        {"no openrda.ini", "-", "MYOB ODBC driver settings not found: " + settings},
        {"no [Common] section", "[Other]\nSchemaPath=" + (dir / "schema").string() + "\n", noFolder},
        {"no SchemaPath key", "[Common]\nOther=1\n", noFolder},
        {"an empty SchemaPath", "[Common]\nSchemaPath=\n", noFolder},
        {"the literal default", "[Common]\nSchemaPath=NotFound\n", noFolder},
        {"a folder that does not exist", "[Common]\nSchemaPath=" + (dir / "nowhere").string() + "\n",
         "MYOB ODBC driver schema folder not found: " + (dir / "nowhere").string() + " (SchemaPath in " + settings +
             ")"},
        {"a file where the folder should be", "[Common]\nSchemaPath=" + (dir / "odbcinst.ini").string() + "\n",
         "MYOB ODBC driver schema folder not found: " + (dir / "odbcinst.ini").string() + " (SchemaPath in " +
             settings + ")"},
    };
    for (const auto& c : cases) {
        // Each case starts with no settings file and no log, so logLines holds only this case's
        // refusal.
        std::filesystem::remove(dir / "windows" / "openrda.ini");
        std::filesystem::remove(dir / "program" / "Tessaline.LOG");
        // "-" leaves openrda.ini absent; any other value is written as the whole file.
        if (c.openRda != "-") writeOpenRda(c.openRda);
        EXPECT_FALSE(datasource::ConfigMYOBSchemaFile(1)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(oadrd())) << c.what;
        // A SchemaPath naming a missing folder is reported, and the folder is not created.
        EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << c.what;
        EXPECT_EQ(logLines(), std::vector<std::string>{c.logged}) << c.what;
    }
    // Schema-path refusals write to the log only; none of them shows a box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptedChecks, ASchemaFileThatCannotBeWrittenIsLoggedByItsPath) {
    pointSchemaPathAt(dir / "schema");
    // A directory at the schema file's path makes the write fail, and the log names the full path
    // and the section.
    std::filesystem::create_directory(oadrd());  // a folder where the file should be
    EXPECT_FALSE(datasource::ConfigMYOBSchemaFile(1));
    EXPECT_EQ(logLines(), std::vector<std::string>{"Could not write section [MYOB] of " + oadrd().string()});
}

TEST_F(ScriptedChecks, OnlyTheAddRequestWritesTheSchemaSection) {
    pointSchemaPathAt(dir / "schema");
    struct Case {
        int request;
        bool result;
    } cases[] = {{2, true}, {3, true}, {0, false}, {4, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(datasource::ConfigMYOBSchemaFile(c.request), c.result) << c.request;
    EXPECT_FALSE(std::filesystem::exists(oadrd()));
}

TEST_F(ScriptedChecks, ADataSourceWithoutItsSchemaSectionCountsAsNotCreated) {
    // The installer call succeeds, but there is no openrda.ini, or it names a missing folder.
    const std::string file = touch("Harbour.dat");
    // Marks the driver installed, so the failure cannot lead to the install offer.
    setRegistry(kDriversKey, "MYOB ODBC", "Installed");
    const std::string settings = (dir / "windows" / "openrda.ini").string();
    EXPECT_FALSE(datasource::MYOBExists(file));
    // One successful installer call is still reported as not created, because the schema step
    // after it fails.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(prompts(), std::vector<std::string>{kDsnNotCreated});
    // The cause comes first and the generic line second.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"MYOB ODBC driver settings not found: " + settings,
                                                    "Could not create MYOB ODBC Direct DSN"}));

    pointSchemaPathAt(dir / "gone");
    std::filesystem::remove(dir / "program" / "Tessaline.LOG");
    EXPECT_FALSE(datasource::MYOBExists(file));
    // boxes is not cleared between the halves, so prompts() holds both boxes, and the second has
    // the same text as the first.
    EXPECT_EQ(prompts(), (std::vector<std::string>{kDsnNotCreated, kDsnNotCreated})) << "the box keeps its text";
    EXPECT_EQ(logLines(), (std::vector<std::string>{"MYOB ODBC driver schema folder not found: " +
                                                        (dir / "gone").string() + " (SchemaPath in " + settings + ")",
                                                    "Could not create MYOB ODBC Direct DSN"}));
}

// ---- Driver check ------------------------------------------------------------------------------

TEST_F(ScriptedChecks, TheDriverCountsAsInstalledByTheRegistryInAnyCaseOrByTheInstallersList) {
    struct Case {
        // nullptr deletes the value rather than writing an empty string, so "" and no value are
        // tested apart.
        const char* registryValue;  // nullptr: no value
        std::vector<std::string> drivers;
        bool installed;
    } cases[] = {
        {"INSTALLED", {}, true},
        {"installed", {}, true},
        {"Installed", {}, true},
        {"Installed ", {}, false},
        {"0", {}, false},
        {"", {}, false},
        {nullptr, {}, false},
        {nullptr, {"Microsoft Visual FoxPro Driver"}, false},
        {nullptr, {"Microsoft Visual FoxPro Driver", "MYOB ODBC"}, true},
        {nullptr, {"myob odbc"}, true},
        {nullptr, {"MYOB ODBC 2"}, false},
    };
    for (const auto& c : cases) {
        if (c.registryValue)
            setRegistry(kDriversKey, "MYOB ODBC", c.registryValue);
        else
            registry::Registry().deleteValue(registry::HKEY_LOCAL_MACHINE, kDriversKey, "MYOB ODBC");
        installedDrivers = c.drivers;
        EXPECT_EQ(datasource::CheckMYOBODBC(), c.installed)
            << (c.registryValue ? c.registryValue : "(none)") << " / " << c.drivers.size();
    }
}

TEST_F(ScriptedChecks, ARegistryHelperThatCannotBeCreatedIsLoggedAndCountsAsNotInstalled) {
    // Unregisters the helper so the check cannot create it.
    auto r =
        testenv::run({testenv::binary("regsvr").string(), "-u", testenv::binary("libtlregistryhelper.so").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    installedDrivers = {"MYOB ODBC"};
    // The result is false even though the installer's list names the driver: a helper failure is
    // not rescued by the list.
    EXPECT_FALSE(datasource::CheckMYOBODBC());
    ASSERT_EQ(logLines().size(), 1u);
    // Only the start and end of the line are fixed; the text between them comes from the failure
    // itself.
    EXPECT_TRUE(logLines()[0].starts_with("Error No: 429 - Error Msg: ")) << logLines()[0];
    EXPECT_TRUE(
        logLines()[0].ends_with(" - Method Name: FrmConnect.CheckMYOBODBC - Custom Msg: Problem checking the "
                                "Registry for MYOB ODBC driver installation."))
        << logLines()[0];
    EXPECT_TRUE(boxes.empty());
}

// ---- Data source not created --------------------------------------------------------------------

const std::string kRefusedWithoutAWord =
    "ODBC data source \"MYOB\" refused by the driver \"MYOB ODBC\": no reason given";

// Every data-source request fails here, and companyFile exists, so the checks pass the file test
// and reach the refusal handling.
class DataSourceRefused : public ScriptedChecks {
protected:
    std::string companyFile;
    // writeInstaller's Setup.exe writes "started\n" here when it runs; the file's absence shows it
    // never ran.
    std::filesystem::path marker = dir / "installer-ran";

    void SetUp() override {
        ScriptedChecks::SetUp();
        dataSourceResult = false;
        companyFile = touch("Harbour.dat");
    }
    // The accounting program at `folder`/MYOBP.exe with the installer in `folder`/ODBCDirect3.
    std::string installAccountingProgram(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "MYOBP.exe") << "program";
        writeInstaller(folder / "ODBCDirect3" / "Setup.exe", marker);
        // An empty value name writes the key's default value, which is where the program path is
        // read from.
        setRegistry(kAppPaths + "MYOBP.exe", "", (folder / "MYOBP.exe").string());
        return (folder / "ODBCDirect3" / "Setup.exe").string();
    }
};

TEST_F(DataSourceRefused, WithTheDriverInstalledTheUserIsToldAndItIsLogged) {
    setRegistry(kDriversKey, "MYOB ODBC", "INSTALLED");
    // The refusal words go into the log verbatim after the driver prefix, and the box keeps its
    // fixed text.
    installerWords = "The DATAFILE path contains \";\"; such a path cannot be stored in a data source.";
    EXPECT_FALSE(datasource::MYOBExists(companyFile));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, kDsnNotCreated);
    EXPECT_EQ(boxes[0].style, kCriticalOk);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"ODBC data source \"MYOB\" refused by the driver \"MYOB ODBC\": " +
                                                        installerWords,
                                                    "Could not create MYOB ODBC Direct DSN"}));
}

// The box keeps its text; the log line before it names what was looked for and is missing.
TEST_F(DataSourceRefused, TheLogNamesTheDriverSetUpThatIsMissing) {
    const std::string list = (dir / "odbcinst.ini").string();
    const std::string library = (dir / "libtlodbcsetup.so").string();
    struct Case {
        const char* what;
        // The driver list path and the Setup library path that the lookup returns; an empty
        // library means the list has no entry.
        datasource::DriverSetup setup;
        std::string words;
        // % stands for the driver's name and is filled in per driver below.
        std::string logged;  // after: ODBC driver "<driver>" not set up: / ODBC data source "MYOB" ...
    } cases[] = {
        {"no driver list",
         {(dir / "nowhere" / "odbcinst.ini").string(), ""},
         "General installer error",
         "ODBC driver \"%\" not set up: driver list not found: " + (dir / "nowhere" / "odbcinst.ini").string()},
        {"no entry", {list, ""}, "", "ODBC driver \"%\" not set up: no entry with a Setup library in " + list},
        {"no Setup library",
         {list, (dir / "lib" / "libtlodbcsetup.so").string()},
         "",
         "ODBC driver \"%\" not set up: Setup library not found: " + (dir / "lib" / "libtlodbcsetup.so").string() +
             " (named in " + list + ")"},
        {"refused without a word",
         {list, library},
         "",
         "ODBC data source \"MYOB\" refused by the driver \"%\": no reason given"},
    };
    setRegistry(kDriversKey, "MYOB ODBC", "INSTALLED");
    for (const bool ao : {false, true}) {
        const std::string driver = ao ? "Microsoft Visual FoxPro Driver" : "MYOB ODBC";
        for (const auto& c : cases) {
            SCOPED_TRACE(driver + ": " + c.what);
            driverSetup = c.setup;
            installerWords = c.words;
            boxes.clear();
            setupAskedFor.clear();
            std::filesystem::remove(dir / "program" / "Tessaline.LOG");
            // The AO run touches a fresh .dbc each time; MYOB reuses companyFile.
            EXPECT_FALSE(ao ? datasource::AOExists(touch("Clients.dbc")) : datasource::MYOBExists(companyFile));
            EXPECT_EQ(prompts(), std::vector<std::string>{ao ? kAODsnNotCreated : kDsnNotCreated});
            std::string logged = c.logged;
            // Replaces the single % with this run's driver name, e.g. "MYOB ODBC" or "Microsoft
            // Visual FoxPro Driver".
            logged.replace(logged.find('%'), 1, driver);
            ASSERT_FALSE(logLines().empty());
            EXPECT_EQ(logLines()[0], logged);
            // Exactly one set-up lookup, for the driver that refused.
            EXPECT_EQ(setupAskedFor, std::vector<std::string>{driver});
        }
    }
}

TEST_F(DataSourceRefused, WithoutTheDriverTheUserIsAskedAndMayDecline) {
    // No registry mark is set, so the driver counts as missing and the user is asked; vbNo
    // declines.
    answers = {seam::vbNo};
    // An empty library makes the first log line read "no entry with a Setup library in" the list.
    driverSetup.setupLibrary.clear();
    EXPECT_FALSE(datasource::MYOBExists(companyFile));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].prompt, kInstallQuestion);
    EXPECT_EQ(boxes[0].style, kInformationYesNo);
    EXPECT_EQ(boxes[0].title, "Install MYOB ODBC");
    EXPECT_EQ(boxes[1].prompt, kDriverNotInstalled);
    EXPECT_EQ(boxes[1].style, kCriticalOk);
    EXPECT_EQ(boxes[1].title, "Tessaline");
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"ODBC driver \"MYOB ODBC\" not set up: no entry with a Setup library in " +
                                            driverSetup.driverList,
                                        "MYOB ODBC Driver Not Installed User Declined to Install"}));
    // Declining does not end the program.
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DataSourceRefused, AcceptingWithNoInstallerFoundExplainsWhereToLook) {
    answers = {seam::vbYes};
    EXPECT_FALSE(datasource::MYOBExists(companyFile));
    // No App Paths value is set, so no installer is found and the second box says where to look.
    EXPECT_EQ(prompts(), (std::vector<std::string>{kInstallQuestion, kInstallerNotFound}));
    EXPECT_EQ(boxes[1].style, kCriticalOk);
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{kRefusedWithoutAWord,
                                        "Found MYOB ODBC Path  with ", "Driver Not Installed: Installer found at "}));
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DataSourceRefused, AcceptingStartsTheInstallerAndEndsTheProgram) {
    const std::string installer = installAccountingProgram(dir / "MYOB");
    answers = {seam::vbYes};
    EXPECT_FALSE(datasource::MYOBExists(companyFile));
    // Waits for the programs the check started, so that the marker can be read.
    shell::waitForStartedPrograms();
    EXPECT_EQ(read(marker), "started\n");
    EXPECT_EQ(programEnds, 1);
    // After the installer starts, the program ends (programEnds is 1) without another box.
    EXPECT_EQ(prompts(), std::vector<std::string>{kInstallQuestion}) << "nothing is shown after the installer starts";
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{kRefusedWithoutAWord,
                                        "Found MYOB ODBC Path " + (dir / "MYOB" / "MYOBP.exe").string() + " with " +
                                            (dir / "MYOB" / "ODBCDirect3").string(),
                                        "Driver Not Installed: Installer found at " + installer}));
}

// ---- Finding the installer ------------------------------------------------------------------------

TEST_F(DataSourceRefused, TheInstallerIsLookedForBesideTheAccountingProgram) {
    const auto myob = dir / "MYOB";
    const auto older = dir / "Older";
    struct Case {
        const char* what;
        std::string myobp;                 // App Paths value of MYOBP.exe
        std::string myobExe;               // App Paths value of MYOB.exe
        // The fallback rules can be read off the cases: ODBCDirect4, 3 and 2 are tried from the
        // newest down. The first folder that exists is the only place searched for Setup.exe, so a
        // newest folder without it gives "". With no folder, the last one tried is logged.
        std::vector<std::string> folders;  // folders made under myob/, each with Setup.exe unless "!"-prefixed
        std::string expected;
        std::string loggedFolder;
    } cases[] = {
        {"the newest folder first",
         (myob / "MYOBP.exe").string(),
         "",
         {"ODBCDirect2", "ODBCDirect4", "ODBCDirect3"},
         (myob / "ODBCDirect4" / "Setup.exe").string(),
         (myob / "ODBCDirect4").string()},
        {"an older folder",
         (myob / "MYOBP.exe").string(),
         "",
         {"ODBCDirect2"},
         (myob / "ODBCDirect2" / "Setup.exe").string(),
         (myob / "ODBCDirect2").string()},
        {"the newest folder without its installer",
         (myob / "MYOBP.exe").string(),
         "",
         {"!ODBCDirect4", "ODBCDirect3"},
         "",
         (myob / "ODBCDirect4").string()},
        {"no folder: the last one tried is logged",
         (myob / "MYOBP.exe").string(),
         "",
         {},
         "",
         (myob / "ODBCDirect2").string()},
        {"MYOBP.exe missing: MYOB.exe is used untested",
         (dir / "gone" / "MYOBP.exe").string(),
         (older / "MYOB.exe").string(),
         {},
         (older / "ODBCDirect3" / "Setup.exe").string(),
         (older / "ODBCDirect3").string()},
        {"MYOBP.exe blank: MYOB.exe is used",
         "   ",
         (older / "MYOB.exe").string(),
         {},
         (older / "ODBCDirect3" / "Setup.exe").string(),
         (older / "ODBCDirect3").string()},
        {"a bare program name has no folder", "", "MYOB.exe", {}, "", ""},
        {"a relative program path has no folder", "", "MYOB/MYOB.exe", {}, "", ""},
    };
    // The myob folder and MYOBP.exe are made once. older gets only an installer, no MYOB.exe, so
    // MYOB.exe's value is used without checking that the file exists.
    std::filesystem::create_directories(myob);
    std::ofstream(myob / "MYOBP.exe") << "program";
    writeInstaller(older / "ODBCDirect3" / "Setup.exe", marker);
    for (const auto& c : cases) {
        // Clears the three folders so each case sees only the folders it lists.
        for (const char* f : {"ODBCDirect2", "ODBCDirect3", "ODBCDirect4"}) std::filesystem::remove_all(myob / f);
        for (std::string f : c.folders) {
            // A "!" prefix makes the folder without a Setup.exe; the prefix is stripped before the
            // folder is made.
            const bool withInstaller = f[0] != '!';
            if (!withInstaller) f.erase(0, 1);
            std::filesystem::create_directories(myob / f);
            if (withInstaller) writeInstaller(myob / f / "Setup.exe", marker);
        }
        setRegistry(kAppPaths + "MYOBP.exe", "", c.myobp);
        setRegistry(kAppPaths + "MYOB.exe", "", c.myobExe);
        std::filesystem::remove(dir / "program" / "Tessaline.LOG");
        EXPECT_EQ(datasource::GetMYOBODBCPath(), c.expected) << c.what;
        // Mirrors the check's choice: MYOBP.exe's value when it names a regular file, else
        // MYOB.exe's. "   " and "" are not files, so the last three cases log MYOB.exe's value.
        const std::string program = std::filesystem::is_regular_file(c.myobp) ? c.myobp : c.myobExe;
        EXPECT_EQ(logLines(), std::vector<std::string>{"Found MYOB ODBC Path " + program + " with " + c.loggedFolder})
            << c.what;
    }
    // Even the cases that found Setup.exe never ran it.
    EXPECT_FALSE(std::filesystem::exists(marker)) << "looking for the installer never starts it";
}

// ---- Accountants Office -----------------------------------------------------------------------------

TEST_F(ScriptedChecks, AccountantsOfficeCreatesTheFoxProDataSourceAndReadsNothing) {
    // The extension is matched in any case.
    for (const char* name : {"Clients.dbc", "Clients.DBC", "Clients.Dbc"}) {
        calls.clear();
        globals::ConnectedCompanyName.clear();
        // touch makes a file that holds no data, so success shows that AOExists reads nothing from
        // it.
        const std::string file = touch(name);
        EXPECT_TRUE(datasource::AOExists(file)) << name;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].request, 1);
        EXPECT_EQ(calls[0].driver, "Microsoft Visual FoxPro Driver");
        EXPECT_EQ(calls[0].attributes, datasource::AOAttributeList(file));
        // The name and country are set to fixed values, not read from the file.
        EXPECT_EQ(globals::ConnectedCompanyName, "Accountants Office");
        EXPECT_EQ(globals::ConnectedDataFileCountry, "AO");
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logText(), "") << "the Accountants Office check writes no log line";
}

TEST_F(ScriptedChecks, AnAccountantsOfficeDataSourceThatCannotBeCreatedIsReported) {
    dataSourceResult = false;
    // A sentinel showing that a refusal leaves the connected company untouched.
    globals::ConnectedCompanyName = "before";
    EXPECT_FALSE(datasource::AOExists(touch("Clients.dbc")));
    EXPECT_EQ(prompts(), std::vector<std::string>{kAODsnNotCreated});
    EXPECT_EQ(boxes[0].style, kCriticalOk);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    EXPECT_EQ(globals::ConnectedCompanyName, "before");
    EXPECT_EQ(logLines(), std::vector<std::string>{"ODBC data source \"MYOB\" refused by the driver \"Microsoft "
                                                   "Visual FoxPro Driver\": no reason given"})
        << "only the cause: the check itself logs nothing";
}

TEST_F(ScriptedChecks, AnErrorInsideTheInstallerIsLoggedWithItsRoutine) {
    struct Case {
        bool ao;
        std::string logged;
    } cases[] = {
        {true, " - Method Name: FrmConnect.CreateAODSN - Custom Msg: Failed to Config AO ODBC DSN."},
        {false, " - Method Name: FrmConnect.ConfigMYOBSource - Custom Msg: Failed to Config ODBC DSN."},
    };
    // Installs an installer with only the data-source request and the driver list. Its request
    // throws a vb::Error, which each check must catch and log with its own routine name.
    datasource::setOdbcInstaller({[](int, const std::string&, const std::string&) -> bool {
                                      throw vb::Error(75, "odbcinst", "Path/File access error");
                                  },
                                  [this] { return installedDrivers; }});
    // Marks the driver installed, so the MYOB case does not go on to the install offer.
    setRegistry(kDriversKey, "MYOB ODBC", "INSTALLED");
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "program" / "Tessaline.LOG");
        const bool result =
            c.ao ? datasource::AOExists(touch("Clients.dbc")) : datasource::MYOBExists(touch("Harbour.dat"));
        EXPECT_FALSE(result);
        ASSERT_FALSE(logLines().empty());
        EXPECT_EQ(logLines()[0], "Error No: 75 - Error Msg: Path/File access error" + c.logged);
    }
    // boxes is never cleared in the loop, so both boxes are present, the AO case first.
    EXPECT_EQ(prompts(), (std::vector<std::string>{kAODsnNotCreated, kDsnNotCreated}));
}

}  // namespace
