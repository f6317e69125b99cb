// scripts/install-odbc-drivers as a newcomer meets it: a machine without sudo (the route it gives
// is followed and works), root's own settings told or refused, a driver list that keeps every
// other byte through a set-up and its undo, and an undo that leaves no empty folder or file
// that the set-up or Connect made.

#include "test_env.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace installodbcdriverstest {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string script() { return testenv::source("scripts/install-odbc-drivers").string(); }
std::string setupLibrary() { return fs::absolute(testenv::binary("libtlodbcsetup.so")).lexically_normal().string(); }
bool runAsRoot() { return ::geteuid() == 0; }

// The undo that the settings file's own comment names.
std::string undoNamedIn(const fs::path& settings) {
    const std::string label = "; Undo, as the user it was written for: ";
    const std::string text = testenv::fileText(settings);
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return "(none)";
    const std::size_t start = at + label.size();
    return text.substr(start, text.find('\n', start) - start);
}

// The indented command line that follows the line holding `label` in `text`.
std::string commandAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return "";
    const std::size_t start = text.find_first_not_of(' ', text.find('\n', at) + 1);
    return text.substr(start, text.find('\n', start) - start);
}

// A user's machine: a home folder, a folder for the driver list, and a PATH that has every
// command of the system but sudo. The user is the test's own (its driver list folder made
// read-only), or "nobody" when the test runs as root.
class Machine : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(dir.path(), fs::perms(0755));
        fs::create_directories(home);
        fs::create_directories(etc);
        fs::create_directories(tools);
        for (const char* folder : {"/usr/bin", "/bin"})
            for (const auto& entry : fs::directory_iterator(folder)) {
                const fs::path link = tools / entry.path().filename();
                if (entry.path().filename() != "sudo" && !fs::exists(fs::symlink_status(link)))
                    fs::create_symlink(entry.path(), link);
            }
        if (runAsRoot()) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            asUserPrefix = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                            "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
        }
    }
    void TearDown() override { fs::permissions(etc, fs::perms(0755)); }

    // Only root may write the driver list from now on.
    void lockDriverList() {
        if (!runAsRoot()) fs::permissions(etc, fs::perms(0555));
    }
    void unlockDriverList() { fs::permissions(etc, fs::perms(0755)); }

    std::vector<std::string> environment() const {
        return {"env", "-i", "HOME=" + home.string(), "PATH=" + tools.string(), "ODBCINI=" + dataSources.string()};
    }
    testenv::CommandResult asUser(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = environment();
        argv.insert(argv.end(), asUserPrefix.begin(), asUserPrefix.end());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testenv::run(argv);
    }
    // A command line as printed for the user, run by a shell as root (or, when the test is not
    // root, as its own user on a driver list it may write).
    testenv::CommandResult asRoot(const std::string& commandLine) {
        std::vector<std::string> argv = environment();
        for (const char* word : {"sh", "-c"}) argv.push_back(word);
        argv.push_back(commandLine);
        return testenv::run(argv);
    }
    testenv::CommandResult asUserShell(const std::string& commandLine) const {
        return asUser({"sh", "-c", commandLine});
    }

    testenv::TempDir dir;
    fs::path home = dir / "home";
    fs::path etc = dir / "etc";
    fs::path tools = dir / "tools";
    fs::path dataSources = home / ".odbc.ini";
    fs::path settings = home / ".config/tessaline/windows/openrda.ini";
    std::vector<std::string> asUserPrefix;
};

// Debian's own driver list, as its SQLite ODBC package leaves it: a trailing blank line.
const std::string kDebianDrivers =
    "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\nUsageCount=1\n\n";

using WithoutSudo = Machine;

// Without sudo nothing changes, and the two commands given, the drivers' one run as root and
// then the settings' one as the user, do the set-up; likewise for the undo.
TEST_F(WithoutSudo, NothingChangesAndTheRouteGivenWorks) {
    writeFile(etc / "odbcinst.ini", kDebianDrivers);
    lockDriverList();
    const auto refused = asUser({script(), "--setup", setupLibrary(), "--driver", setupLibrary(), "--user", etc.string()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("only root may write " + (etc / "odbcinst.ini").string() +
                                  ", and sudo is not installed; nothing was changed."),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
    EXPECT_FALSE(fs::exists(settings));

    const std::string drivers = commandAfter(refused.output, "1. the drivers, as root");
    const std::string own = commandAfter(refused.output, "2. then your own settings, as yourself");
    EXPECT_EQ(drivers, script() + " --setup " + setupLibrary() + " --driver " + setupLibrary() + " " + etc.string());
    EXPECT_EQ(own, script() + " --user-only");
    unlockDriverList();
    const auto rootsPart = asRoot(drivers);
    ASSERT_EQ(rootsPart.exitCode, 0) << rootsPart.output;
    lockDriverList();
    const auto usersPart = asUserShell(own);
    ASSERT_EQ(usersPart.exitCode, 0) << usersPart.output;
    EXPECT_NE(testenv::fileText(etc / "odbcinst.ini").find("[MYOB ODBC]"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(settings));
    // Written by --user-only, the file names the undo this user can run: the settings alone.
    EXPECT_EQ(undoNamedIn(settings), script() + " --remove --user-only") << testenv::fileText(settings);

    const auto undoRefused = asUser({script(), "--remove", "--user", etc.string()});
    EXPECT_NE(undoRefused.exitCode, 0);
    EXPECT_NE(testenv::fileText(etc / "odbcinst.ini").find("[MYOB ODBC]"), std::string::npos) << "nothing was changed";
    EXPECT_TRUE(fs::is_regular_file(settings)) << "nothing was changed";
    const std::string undoDrivers = commandAfter(undoRefused.output, "1. the drivers, as root");
    const std::string undoOwn = commandAfter(undoRefused.output, "2. then your own settings, as yourself");
    EXPECT_EQ(undoDrivers, script() + " --remove " + etc.string());
    EXPECT_EQ(undoOwn, script() + " --remove --user-only");
    unlockDriverList();
    ASSERT_EQ(asRoot(undoDrivers).exitCode, 0);
    lockDriverList();
    EXPECT_EQ(undoOwn, undoNamedIn(settings));
    const auto undone = asUserShell(undoOwn);
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
    EXPECT_FALSE(fs::exists(home / ".config/tessaline")) << undone.output;
}

// The drivers alone: one command, as root. A folder name is quoted as a shell reads it back.
TEST_F(WithoutSudo, TheDriversAloneNeedOneCommandAsRoot) {
    const fs::path spaced = dir / "odbc folder";
    fs::create_directories(spaced);
    if (!runAsRoot()) fs::permissions(spaced, fs::perms(0555));
    const auto refused = asUser({script(), "--setup", setupLibrary(), "--driver", setupLibrary(), spaced.string()});
    fs::permissions(spaced, fs::perms(0755));
    EXPECT_NE(refused.exitCode, 0);
    const std::string command = commandAfter(refused.output, "Run it as root");
    EXPECT_EQ(command, script() + " --setup " + setupLibrary() + " --driver " + setupLibrary() + " '" +
                           spaced.string() + "'")
        << refused.output;
    ASSERT_EQ(asRoot(command).exitCode, 0);
    EXPECT_NE(testenv::fileText(spaced / "odbcinst.ini").find("[MYOB ODBC]"), std::string::npos);
}

// An undo with nothing of the drivers' to take out asks for no root at all.
TEST_F(WithoutSudo, AnUndoWithNoDriverEntriesNeedsNoRoot) {
    writeFile(etc / "odbcinst.ini", kDebianDrivers);
    lockDriverList();
    const auto undone = asUser({script(), "--remove", etc.string()});
    EXPECT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
}

// As root, --user means root's own settings: said when it goes on, refused where it plainly is
// not what was meant (the settings folder lies in another user's home).
TEST(InstallOdbcDriversAsRoot, SaysWhoseSettingsOrRefuses) {
    if (!runAsRoot()) GTEST_SKIP() << "only root";
    testenv::TempDir dir;
    const fs::path rootsHome = dir / "root";
    const auto asRoot = [&](const fs::path& home) {
        return testenv::run({"env", "-u", "TESSALINE_WINDIR", "-u", "XDG_CONFIG_HOME", "-u", "SUDO_USER",
                             "HOME=" + home.string(), script(), "--user-only"});
    };
    const auto made = asRoot(rootsHome);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_NE(made.output.find("as root, --user means root's own settings"), std::string::npos) << made.output;
    EXPECT_TRUE(fs::is_regular_file(rootsHome / ".config/tessaline/windows/openrda.ini"));

    const fs::path usersHome = dir / "user";
    fs::create_directories(usersHome);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(usersHome.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto refused = asRoot(usersHome);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("which belongs to nobody"), std::string::npos) << refused.output;
    EXPECT_TRUE(fs::is_empty(usersHome)) << "nothing written into the user's home";
}

struct DriverListCase {
    const char* name;
    std::string before;
    std::optional<std::string> afterUndo;  // nullopt: the file as it was before
};

// What a failure prints for the case: its name and the driver list it starts from.
void PrintTo(const DriverListCase& c, std::ostream* os) {
    *os << c.name << ": odbcinst.ini " << ::testing::PrintToString(c.before);
    if (c.afterUndo) *os << ", after the undo " << ::testing::PrintToString(*c.afterUndo);
}

class DriverList : public ::testing::TestWithParam<DriverListCase> {};

// A set-up and its undo change nothing of the driver list but the two entries: blank lines,
// blanks, line ends and other entries stay byte for byte; a second set-up changes nothing.
TEST_P(DriverList, KeepsEveryOtherByte) {
    const DriverListCase& c = GetParam();
    testenv::TempDir dir;
    writeFile(dir / "odbcinst.ini", c.before);
    const std::vector<std::string> setUp{script(), "--setup", setupLibrary(), "--driver", setupLibrary(),
                                         dir.path().string()};
    ASSERT_EQ(testenv::run(setUp).exitCode, 0);
    const std::string once = testenv::fileText(dir / "odbcinst.ini");
    EXPECT_NE(once.find("\n[Microsoft Visual FoxPro Driver]\n"), std::string::npos) << once;
    ASSERT_EQ(testenv::run(setUp).exitCode, 0);
    EXPECT_EQ(testenv::fileText(dir / "odbcinst.ini"), once) << "a second set-up changes nothing";
    const auto undone = testenv::run({script(), "--remove", dir.path().string()});
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_EQ(testenv::fileText(dir / "odbcinst.ini"), c.afterUndo.value_or(c.before));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, DriverList,
    ::testing::Values(
        DriverListCase{"DebiansWithItsTrailingBlankLine", kDebianDrivers, std::nullopt},
        DriverListCase{"Empty", "", std::nullopt},
        DriverListCase{"BlankLinesOnly", "\n\n", std::nullopt},
        DriverListCase{"NoTrailingBlankLine", "[A]\nDriver=a.so\n", std::nullopt},
        DriverListCase{"RunsOfBlanksAndBlankishLines", "; drivers\n\n\n[A]\n  \nDriver=a.so\n\t\n\n[B]\nx = 1\n \n",
                       std::nullopt},
        DriverListCase{"WindowsLineEnds", "[A]\r\nDriver=a.so\r\n\r\n", std::nullopt},
        // An entry of the same name made by someone else is replaced; what follows it stays.
        DriverListCase{"AnOlderEntryInTheMiddle", "[A]\na=1\n\n[myob odbc]\nDriver=/old.so\n\n[B]\nb=1\n",
                       std::string("[A]\na=1\n\n[B]\nb=1\n")}),
    [](const auto& info) { return std::string(info.param.name); });

struct UndoCase {
    const char* name;
    std::string dataSources;          // what the user's data-source file holds once Connect ran
    const char* otherFileIn;          // a file of the user's own in this folder (relative to home), or ""
    bool dataSourcesKept;
    std::vector<const char*> gone;    // relative to home
    std::vector<const char*> kept;
};

// What a failure prints for the case: its name and the user's files it starts from.
void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name << ": data sources " << ::testing::PrintToString(c.dataSources);
    if (*c.otherFileIn) *os << ", a file of the user's own in ~/" << c.otherFileIn;
}

class Undo : public Machine, public ::testing::WithParamInterface<UndoCase> {};

// The undo takes the folders the set-up made, and the data-source file Connect made, once
// nothing else is in them; what holds something of the user's stays.
TEST_P(Undo, LeavesNoEmptyFolderOrFileBehind) {
    const UndoCase& c = GetParam();
    asUserShell("mkdir '" + (home / ".config").string() + "'");
    ASSERT_EQ(asUser({script(), "--user-only"}).exitCode, 0);
    asUserShell("printf '" + c.dataSources + "' > '" + dataSources.string() + "'");
    if (*c.otherFileIn) asUserShell("echo mine > '" + (home / c.otherFileIn / "mine").string() + "'");

    const auto undone = asUser({script(), "--remove", "--user-only"});
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_EQ(fs::exists(dataSources), c.dataSourcesKept) << undone.output;
    if (c.dataSourcesKept) {
        EXPECT_EQ(testenv::fileText(dataSources).find("[MYOB]"), std::string::npos);
    }
    for (const char* path : c.gone) EXPECT_FALSE(fs::exists(home / path)) << path << "\n" << undone.output;
    for (const char* path : c.kept) EXPECT_TRUE(fs::exists(home / path)) << path << "\n" << undone.output;
}

// unixODBC's own way of writing the file: each data source followed by a blank line.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Undo,
    ::testing::Values(
        UndoCase{"AllTheSetUpAndConnectMade", "[MYOB]\\nDriver=MYOB ODBC\\nDatabase=/d/a.dat\\n\\n", "", false,
                 {".config/tessaline", ".odbc.ini"}, {".config"}},
        UndoCase{"AnotherDataSourceKeepsTheFile", "[Mine]\\nDriver=PostgreSQL\\n\\n[MYOB]\\nDriver=MYOB ODBC\\n\\n", "",
                 true, {".config/tessaline"}, {}},
        UndoCase{"ASettingsFolderWithTheProgramsSettingsStays", "[MYOB]\\nDriver=MYOB ODBC\\n\\n", ".config/tessaline",
                 false, {".config/tessaline/windows", ".config/tessaline/schema"}, {".config/tessaline/mine"}},
        UndoCase{"AnIniFolderWithAnotherFileStays", "[MYOB]\\nDriver=MYOB ODBC\\n\\n", ".config/tessaline/windows",
                 false, {".config/tessaline/schema", ".config/tessaline/windows/openrda.ini"},
                 {".config/tessaline/windows/mine"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace installodbcdriverstest
