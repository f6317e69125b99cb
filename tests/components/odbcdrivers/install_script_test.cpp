// scripts/install-odbc-drivers writing a private odbcinst.ini.

#include "test_env.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The script is taken from the source tree and the setup library from the build output.
std::string script() { return testenv::source("scripts/install-odbc-drivers").string(); }
std::string setupLibrary() { return testenv::binary("libtlodbcsetup.so").string(); }

using testenv::shellWord;

TEST(InstallOdbcDrivers, WritesBothEntriesOnceAndKeepsOtherDrivers)
{
    testenv::TempDir dir;
    // The existing list holds a lower-case "[myob odbc]" section pointing at /old.so. The check
    // that /old.so disappears shows this section is treated as the same entry and replaced.
    std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=libsqlite3odbc.so\n\n[myob odbc]\nDriver=/old.so\nSetup=/old.so\n";

    ASSERT_EQ(testenv::run({script(), "--setup", setupLibrary(), dir.path().string()}).exitCode, 0);
    const std::string first = testenv::fileText(dir / "odbcinst.ini");
    // Run a second time: the result must match the first run byte for byte.
    ASSERT_EQ(testenv::run({script(), "--setup", setupLibrary(), dir.path().string()}).exitCode, 0);
    const std::string second = testenv::fileText(dir / "odbcinst.ini");

    EXPECT_EQ(first, second);
    EXPECT_NE(second.find("[SQLite3]\nDriver=libsqlite3odbc.so"), std::string::npos) << second;
    EXPECT_EQ(second.find("/old.so"), std::string::npos) << second;
    EXPECT_NE(second.find("[MYOB ODBC]"), std::string::npos);
    EXPECT_NE(second.find("[Microsoft Visual FoxPro Driver]"), std::string::npos);
    // Setup= must name the library by its absolute, normalised path.
    EXPECT_NE(second.find("Setup=" + fs::absolute(setupLibrary()).lexically_normal().string()), std::string::npos)
        << second;
    // Both entries run on an installed SQLite ODBC driver.
    std::istringstream lines(second);
    int drivers = 0;
    // Only lines starting "Driver=/" are counted, and substr(7) drops "Driver=". SQLite3's
    // relative path is left out, so the count of 2 means both new entries name a driver file that
    // exists.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Driver=/", 0) == 0) {
            EXPECT_TRUE(fs::exists(line.substr(7))) << line;
            ++drivers;
        }
    EXPECT_EQ(drivers, 2);
}

TEST(InstallOdbcDrivers, RefusesAMissingSetupLibraryAndWritesNothing)
{
    testenv::TempDir dir;
    // A setup library that does not exist must fail the run, name the problem, and leave no
    // odbcinst.ini behind.
    const auto result = testenv::run({script(), "--setup", (dir / "none.so").string(), dir.path().string()});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("setup library not found"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "odbcinst.ini"));
}

TEST(InstallOdbcDrivers, RemoveTakesOutTheTwoEntriesAndNothingElse)
{
    testenv::TempDir dir;
    const std::string before = "[SQLite3]\nDriver=libsqlite3odbc.so\n\n[Other]\nDriver=/other.so\n";
    std::ofstream(dir / "odbcinst.ini") << before;
    ASSERT_EQ(testenv::run({script(), "--setup", setupLibrary(), dir.path().string()}).exitCode, 0);
    const auto removed = testenv::run({script(), "--remove", dir.path().string()});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    // Install then remove must give back the original text exactly, including its blank line. A
    // second remove must succeed and change nothing.
    EXPECT_EQ(testenv::fileText(dir / "odbcinst.ini"), before);
    EXPECT_EQ(testenv::run({script(), "--remove", dir.path().string()}).exitCode, 0) << "removing again is harmless";
    EXPECT_EQ(testenv::fileText(dir / "odbcinst.ini"), before);
}

// A user's own settings: openrda.ini in the INI folder naming the schema folder, and the undo,
// which removes only what the script and the program wrote.
class UserSettings : public ::testing::Test {
protected:
    testenv::TempDir dir;
    // A fake home inside the temporary folder. windows and schema are where the script puts its
    // files by default, and dataSources is passed as ODBCINI.
    fs::path home = dir / "home";
    fs::path windows = home / ".config/tessaline/windows";
    fs::path schema = home / ".config/tessaline/schema";
    fs::path dataSources = home / ".odbc.ini";

    void SetUp() override { fs::create_directories(home); }

    // env -u clears TESSALINE_WINDIR, XDG_CONFIG_HOME and SUDO_USER inherited from the test's own
    // environment. Only what a test passes in `environment` can move the folders or mark the run
    // as being under sudo. Those settings come after the unsets, so they apply.
    testenv::CommandResult runAsUser(std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        std::vector<std::string> argv{"env", "-u", "TESSALINE_WINDIR", "-u", "XDG_CONFIG_HOME", "-u", "SUDO_USER",
                                      "HOME=" + home.string(), "ODBCINI=" + dataSources.string()};
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.push_back(script());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testenv::run(argv);
    }
    // A command line as printed for the user, run by a shell in the user's plain environment.
    testenv::CommandResult runShellAsUser(const std::string& commandLine)
    {
        // Same environment as runAsUser, but the line is run by sh -c. The quoting printed for the
        // user is then tested the way a shell reads it.
        return testenv::run({"env", "-u", "TESSALINE_WINDIR", "-u", "XDG_CONFIG_HOME", "-u", "SUDO_USER",
                             "HOME=" + home.string(), "ODBCINI=" + dataSources.string(), "sh", "-c", commandLine});
    }
    // What Connect leaves behind: the schema section and the user's data source.
    void connectRan(const fs::path& schemaFolder)
    {
        // Writes an oadrd.ini holding only a [MYOB] section, and a data-source file with the
        // user's own "Mine" plus a MYOB entry of driver "MYOB ODBC". Tests then change these to
        // see what removal keeps.
        std::ofstream(schemaFolder / "oadrd.ini") << "[MYOB]\nTYPE=MYOB\nCONNECT_STRING=\nSCHEMA_PATH=\nREMARKS=\n";
        std::ofstream(dataSources) << "[Mine]\nDriver=PostgreSQL\n\n[MYOB]\nDriver=MYOB ODBC\nDatabase=/data/a.dat\n";
    }
};

TEST_F(UserSettings, WritesOpenRdaNamingANewPrivateSchemaFolderAndKeepsItOnASecondRun)
{
    const auto first = runAsUser({"--user-only"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string settings = testenv::fileText(windows / "openrda.ini");
    // SchemaPath must sit under [Common] after a newline, since the file opens with comment lines
    // naming how it was written.
    EXPECT_NE(settings.find("\n[Common]\nSchemaPath=" + schema.string() + "\n"), std::string::npos) << settings;
    EXPECT_TRUE(fs::is_directory(schema));
    // The schema folder made by the script is private to its owner: exactly 0700.
    EXPECT_EQ(fs::status(schema).permissions() & fs::perms::all, fs::perms::owner_all);
    const auto second = runAsUser({"--user-only"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // A second run leaves openrda.ini byte-identical.
    EXPECT_EQ(testenv::fileText(windows / "openrda.ini"), settings);
}

TEST_F(UserSettings, FollowsTheProgramsFoldersAndAGivenSchemaFolder)
{
    const fs::path ini = dir / "ini";
    const fs::path chosen = dir / "drivers schema";
    // TESSALINE_WINDIR moves openrda.ini and --schema-dir, whose path holds a space, chooses the
    // schema folder. The default windows folder must not appear.
    const auto made = runAsUser({"--user-only", "--schema-dir", chosen.string()}, {"TESSALINE_WINDIR=" + ini.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(testenv::fileText(ini / "openrda.ini").find("SchemaPath=" + chosen.string() + "\n"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(chosen));
    EXPECT_FALSE(fs::exists(windows));

    const fs::path config = dir / "config";
    // XDG_CONFIG_HOME replaces ~/.config for both the settings and the default schema folder.
    ASSERT_EQ(runAsUser({"--user-only"}, {"XDG_CONFIG_HOME=" + config.string()}).exitCode, 0);
    const std::string settings = testenv::fileText(config / "tessaline/windows/openrda.ini");
    EXPECT_NE(settings.find("SchemaPath=" + (config / "tessaline/schema").string()), std::string::npos) << settings;
}

TEST_F(UserSettings, AnOpenRdaOfTheUsersOwnIsKeptOrNamedAsTheFault)
{
    fs::create_directories(windows);
    const fs::path named = dir / "their schema";
    // The user's own file uses a lower-case section and key, with blanks around the value. It must
    // still be read, the folder it names made, and its other lines kept.
    std::ofstream(windows / "openrda.ini") << "[common]\n schemapath = " << named.string() << " \nOther=1\n";
    const auto kept = runAsUser({"--user-only"});
    ASSERT_EQ(kept.exitCode, 0) << kept.output;
    EXPECT_TRUE(fs::is_directory(named)) << "the folder it names is made";
    EXPECT_NE(testenv::fileText(windows / "openrda.ini").find("Other=1"), std::string::npos);

    // Without a SchemaPath the run fails, the message names the file, and the file is left
    // untouched.
    std::ofstream(windows / "openrda.ini") << "[Common]\nOther=1\n";
    const auto refused = runAsUser({"--user-only"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find((windows / "openrda.ini").string() + " has no SchemaPath"), std::string::npos)
        << refused.output;
    EXPECT_EQ(testenv::fileText(windows / "openrda.ini"), "[Common]\nOther=1\n");
}

TEST_F(UserSettings, RemoveUndoesTheSettingsTheSchemaFolderAndTheDataSource)
{
    ASSERT_EQ(runAsUser({"--user-only"}).exitCode, 0);
    connectRan(schema);
    const auto removed = runAsUser({"--remove", "--user-only"});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_FALSE(fs::exists(windows / "openrda.ini"));
    EXPECT_FALSE(fs::exists(schema));
    // Worked example: the file held "[Mine]…\n\n[MYOB]…". Only the MYOB section and the blank line
    // before it are removed, leaving "[Mine]\nDriver=PostgreSQL\n".
    EXPECT_EQ(testenv::fileText(dataSources), "[Mine]\nDriver=PostgreSQL\n") << "the other data source stays";
}

TEST_F(UserSettings, RemoveKeepsWhatItDidNotWrite)
{
    // Each case makes one change after setup and Connect, then checks which of the three things
    // removal keeps. An edited openrda.ini keeps both the settings and the schema folder. An extra
    // file, or an extra oadrd.ini section, keeps only the folder. A MYOB entry of another driver
    // keeps only the data source.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool settingsKept, schemaKept, dataSourceKept;
    } cases[] = {
        {"settings edited", [this] { std::ofstream(windows / "openrda.ini", std::ios::app) << "Log=1\n"; },
         true, true, false},
        {"another file in the schema folder", [this] { std::ofstream(schema / "mine.txt") << "x"; },
         false, true, false},
        {"oadrd.ini with another section",
         [this] { std::ofstream(schema / "oadrd.ini", std::ios::app) << "[OTHER]\nTYPE=X\n"; }, false, true,
         false},
        {"a data source MYOB of another driver",
         [this] { std::ofstream(dataSources) << "[MYOB]\nDriver=PostgreSQL\n"; }, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole home is rebuilt for each case, .odbc.ini included, so no case sees what an
        // earlier case left.
        fs::remove_all(home);
        fs::create_directories(home);
        ASSERT_EQ(runAsUser({"--user-only"}).exitCode, 0);
        connectRan(schema);
        c.change();
        const auto removed = runAsUser({"--remove", "--user-only"});
        ASSERT_EQ(removed.exitCode, 0) << removed.output;
        EXPECT_EQ(fs::exists(windows / "openrda.ini"), c.settingsKept) << removed.output;
        EXPECT_EQ(fs::exists(schema), c.schemaKept) << removed.output;
        EXPECT_EQ(testenv::fileText(dataSources).find("[MYOB]") != std::string::npos, c.dataSourceKept) << removed.output;
    }
}

TEST_F(UserSettings, OneRunSetsUpTheDriversAndTheUsersSettingsAndOneUndoesBoth)
{
    const fs::path odbc = dir / "odbc";
    fs::create_directories(odbc);
    std::ofstream(odbc / "odbcinst.ini") << "[SQLite3]\nDriver=libsqlite3odbc.so\n";
    // --setup with --user writes the driver list and the user's settings in one run; the matching
    // --remove --user undoes both.
    const auto made = runAsUser({"--setup", setupLibrary(), "--user", odbc.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(testenv::fileText(odbc / "odbcinst.ini").find("[MYOB ODBC]"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(windows / "openrda.ini"));
    EXPECT_TRUE(fs::is_directory(schema));

    const auto removed = runAsUser({"--remove", "--user", odbc.string()});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_EQ(testenv::fileText(odbc / "odbcinst.ini"), "[SQLite3]\nDriver=libsqlite3odbc.so\n");
    EXPECT_FALSE(fs::exists(windows / "openrda.ini"));
    EXPECT_FALSE(fs::exists(schema));
}

// The settings file says how it was written and names the command that undoes that run, as the
// user it was written for; that command, run by a shell as printed, undoes it. A file an earlier
// version wrote, whose comment named the undo of --user alone, is still taken for the script's.
TEST_F(UserSettings, TheSettingsNameTheUndoThatFitsHowTheyWereWritten)
{
    // Both folder names hold a space, so the expected undo lines need shellWord quoting to run.
    const fs::path odbc = dir / "odbc drivers";
    const fs::path ini = dir / "ini folder";
    const std::string drivers = "[SQLite3]\nDriver=libsqlite3odbc.so\n";
    const auto quoted = [](const fs::path& path) { return shellWord(path.string()); };
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        fs::path settings;
        std::string undo;
        bool writtenByAnEarlierVersion;
    } cases[] = {
        {"with the drivers", {"--setup", setupLibrary(), "--user", odbc.string()}, {}, windows / "openrda.ini",
         shellWord(script()) + " --remove --user " + quoted(odbc), false},
        {"alone", {"--user-only"}, {}, windows / "openrda.ini", shellWord(script()) + " --remove --user-only", false},
        {"alone, in a named INI folder", {"--user-only"}, {"TESSALINE_WINDIR=" + ini.string()}, ini / "openrda.ini",
         "TESSALINE_WINDIR=" + quoted(ini) + " " + shellWord(script()) + " --remove --user-only", false},
        {"by an earlier version", {"--user-only"}, {}, windows / "openrda.ini",
         shellWord(script()) + " --remove --user-only", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver list is reset for each case, because the undo of "with the drivers" removes
        // its entries.
        fs::remove_all(dir / "odbc drivers");
        fs::create_directories(odbc);
        std::ofstream(odbc / "odbcinst.ini") << drivers;
        const auto made = runAsUser(c.arguments, c.environment);
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const std::string settings = testenv::fileText(c.settings);
        // The header must name the mode of this run, "--user-only." or "--user.", chosen by the
        // first argument.
        const std::string written = std::string("written by install-odbc-drivers ") +
                                    (c.arguments[0] == "--user-only" ? "--user-only." : "--user.");
        EXPECT_NE(settings.find(written), std::string::npos) << settings;
        EXPECT_NE(settings.find("\n; Undo, as the user it was written for: " + c.undo + "\n"), std::string::npos)
            << settings;
        if (c.writtenByAnEarlierVersion) {
            // The file is overwritten with a header naming "--remove --user". The undo expected
            // for this case is still "--remove --user-only", and it must remove the file and the
            // schema folder.
            std::ofstream(c.settings) << "; The MYOB ODBC driver's settings, written by install-odbc-drivers --user "
                                         "(undo: --remove --user).\n"
                                         "; Connect writes the driver's [MYOB] section into oadrd.ini in the "
                                         "SchemaPath folder.\n[Common]\nSchemaPath="
                                      << schema.string() << "\n";
        }

        // The exact undo line from the file is run through a shell, as a user would paste it.
        const auto undone = runShellAsUser(c.undo);
        ASSERT_EQ(undone.exitCode, 0) << undone.output;
        EXPECT_FALSE(fs::exists(c.settings)) << undone.output;
        EXPECT_FALSE(fs::exists(schema)) << undone.output;
        // The driver list must be back to its original text in every case, including those that
        // never touched it.
        EXPECT_EQ(testenv::fileText(odbc / "odbcinst.ini"), drivers);
    }
}

// Run as a user who may not write the driver list, the drivers' part goes through sudo (here a
// stand-in that notes what it was asked to run) and the user's part stays the user's.
TEST_F(UserSettings, WhereOnlyRootMayWriteTheDriverListThatPartGoesThroughSudo)
{
    const fs::path locked = dir / "etc";
    const fs::path asked = home / "sudo-asked";
    const fs::path tools = dir / "tools";
    fs::create_directories(locked);
    fs::create_directories(tools);
    std::ofstream(tools / "sudo") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << asked.string() << "'\n";
    fs::permissions(tools / "sudo", fs::perms(0755));

    // As root, the script runs as "nobody" through setpriv. The home is handed to nobody, using
    // lchown so links are not followed, and the temporary folder is opened to 0755 so nobody can
    // reach it. As a user, the driver folder is simply made read-only.
    const bool root = ::geteuid() == 0;
    std::vector<std::string> prefix;  // runs the script as a user other than root
    if (root) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const auto& entry : fs::recursive_directory_iterator(home))
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        fs::permissions(dir.path(), fs::perms(0755));
        prefix = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                  "--clear-groups"};
    } else {
        fs::permissions(locked, fs::perms(0555));
    }
    // The script and the setup library as installed: root's alone when the test runs as root, so
    // that root runs and names them where they are; else the user's own, so that root's step
    // copies them first.
    const fs::path installed = dir / "lib";
    fs::create_directories(installed);
    const std::string script = (installed / "install-odbc-drivers").string();
    const std::string setup = (installed / "libtlodbcsetup.so").string();
    // The script and the library are copied into one folder, which stands as their installed
    // location for the rest of the test.
    fs::copy_file(::script(), script);
    fs::copy_file(setupLibrary(), setup);
    // Root's copies go only where root alone may make a folder: as root, one of the test's own; as
    // a user no folder of the test's is so, and the copies are named in a folder of "/" that the
    // test never makes (sudo here only records the step, and the user may make nothing there).
    std::string copies = (dir / "copies").string();
    if (!root) {
        struct stat top {};
        ASSERT_EQ(::stat("/", &top), 0);
        // Skips unless "/" belongs to root and neither others nor a non-root group may write it.
        // Only then is a folder of "/" one that root alone may make.
        if (top.st_uid != 0 || (top.st_mode & S_IWOTH) || ((top.st_mode & S_IWGRP) && top.st_gid != 0))
            GTEST_SKIP() << "as a user, root's copies need a folder that root alone may make, and here even \"/\" is not";
        // The folder name includes the temporary folder's name, so separate runs never share it.
        copies = "/tessaline-test-copies-" + dir.path().filename().string();
    }
    const auto runLocked = [&](std::vector<std::string> arguments) {
        std::vector<std::string> argv{"env", "-u", "TESSALINE_WINDIR", "-u", "XDG_CONFIG_HOME", "-u", "SUDO_USER",
                                      "HOME=" + home.string(), "ODBCINI=" + dataSources.string(),
                                      "PATH=" + tools.string() + ":/usr/bin:/bin"};
        argv.insert(argv.end(), prefix.begin(), prefix.end());
        argv.push_back(script);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testenv::run(argv);
    };

    // sudo runs root's step in a shell, as the route would have root run it.
    const auto made = runLocked({"--setup", setup, "--copy-to", copies, "--user", locked.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Root's step as printed: for the user's own install, each file copied first (opening no link,
    // and named only once whole).
    const std::string to = shellWord(copies);
    // Builds the expected text for one file. dd with iflag=nofollow writes "<name>.new", chmod
    // sets its mode, and mv -f puts it in place. Each line ends in " &&\n", so any failing step
    // stops the rest.
    const auto copyStep = [&](const std::string& file, const std::string& mode, const std::string& name) {
        const std::string copy = copies + "/" + name;
        return "dd " + shellWord("if=" + file) + " " + shellWord("of=" + copy + ".new") +
               " iflag=nofollow conv=fsync status=none &&\nchmod " + mode + " " + shellWord(copy + ".new") +
               " &&\nmv -f " + shellWord(copy + ".new") + " " + shellWord(copy) + " &&\n";
    };
    const std::string copiedScript = shellWord(copies + "/install-odbc-drivers");
    const std::string copiedSetup = shellWord(copies + "/libtlodbcsetup.so");
    // As root, the script runs in place on the driver folder. As a user, it first creates the
    // copies folder, copies the script at 755 and the library at 644, then runs the copy.
    const std::string setUpStep =
        root ? shellWord(script) + " --setup " + shellWord(setup) + " " + shellWord(locked.string())
             : "install -d -m 755 " + to + " &&\n" + copyStep(script, "755", "install-odbc-drivers") +
                   copyStep(setup, "644", "libtlodbcsetup.so") + copiedScript + " --setup " + copiedSetup + " " +
                   shellWord(locked.string());
    EXPECT_EQ(testenv::fileText(asked), "sh\n-c\n" + setUpStep + "\n");
    EXPECT_FALSE(fs::exists(locked / "odbcinst.ini")) << "nothing written but through sudo";
    EXPECT_TRUE(fs::is_regular_file(windows / "openrda.ini")) << "the user's part ran as the user";

    // The log is cleared so the remove step's request is compared on its own.
    fs::remove(asked);
    // As root's run would have left it: a file holding the drivers, which only root may change.
    if (!root) fs::permissions(locked, fs::perms::owner_all);
    std::ofstream(locked / "odbcinst.ini") << "[MYOB ODBC]\nDriver=/x.so\n";
    if (!root) fs::permissions(locked, fs::perms(0555));
    const auto removed = runLocked({"--remove", "--copy-to", copies, "--user", locked.string()});
    // Reopened before the ASSERT so that an early return still leaves the folder writable when the
    // temporary folder is deleted.
    if (!root) fs::permissions(locked, fs::perms::owner_all);
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    // The undo step copies only the script, not the library. After removing the drivers it deletes
    // both copies and the copies folder.
    const std::string undoStep =
        root ? shellWord(script) + " --remove " + shellWord(locked.string())
             : "install -d -m 755 " + to + " &&\n" + copyStep(script, "755", "install-odbc-drivers") + copiedScript +
                   " --remove " + shellWord(locked.string()) + " &&\nrm -f " + copiedScript + " " + copiedSetup +
                   " &&\nrmdir " + to;
    EXPECT_EQ(testenv::fileText(asked), "sh\n-c\n" + undoStep + "\n");
    EXPECT_FALSE(fs::exists(windows / "openrda.ini"));
}

// Root's case, in a suite of its own: skipped as any other user, which ctest says.
using UserSettingsAsRoot = UserSettings;

TEST_F(UserSettingsAsRoot, UnderSudoTheUsersSettingsAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs under sudo";
    // With SUDO_USER set, the user's settings must be refused with a message, and the windows
    // folder must never be made.
    const auto refused = runAsUser({"--user-only"}, {"SUDO_USER=someone"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("run it as yourself"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(windows));
}

} // namespace
