// scripts/install-odbc-drivers as a newcomer meets it: a machine without sudo (the route it gives
// is followed and works, and root runs and names only files that root alone may change, for a
// Tessaline installed for every user or for one), root's own settings told or refused, a driver
// list that keeps every other byte through a set-up and its undo, and an undo that leaves no
// empty folder or file that the set-up or Connect made.

#include "test_env.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <tuple>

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
// A path or word as the script prints it in a command line.
std::string shellWord(const std::string& word) { return testenv::shellWord(word); }
std::string shellWord(const fs::path& path) { return testenv::shellWord(path.string()); }

// The undo that the settings file's own comment names.
std::string undoNamedIn(const fs::path& settings) {
    const std::string label = "; Undo, as the user it was written for: ";
    const std::string text = testenv::fileText(settings);
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return "(none)";
    const std::size_t start = at + label.size();
    return text.substr(start, text.find('\n', start) - start);
}

// `text` with each run of blanks and line breaks made one blank: its words as a reader reads them.
std::string words(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank) out += c;
        else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    return out;
}

// The commands printed under the line holding `label` in `text`: the lines indented by seven
// blanks that follow it (after any note indented less), without the indent, one a line, as a
// shell runs them.
std::string commandAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return "";
    std::istringstream lines(text.substr(text.find('\n', at) + 1));
    const std::string indent(7, ' ');
    std::string commands;
    for (std::string line; std::getline(lines, line);) {
        const bool command = line.rfind(indent, 0) == 0 && line.size() > indent.size() && line[indent.size()] != ' ';
        if (!command && !commands.empty()) break;
        if (!command && line.rfind("     ", 0) == 0) continue;  // the note before the commands
        if (!command) break;
        commands += (commands.empty() ? "" : "\n") + line.substr(indent.size());
    }
    return commands;
}

// Where Tessaline's set-up script and setup library lie: installed for every user, in a folder
// that root alone may change (only a test run as root can make one), or for one user, in the
// user's home (--prefix ~/.local).
enum class Installed { ForAllUsers, ForOneUser };
void PrintTo(Installed installed, std::ostream* os) {
    *os << (installed == Installed::ForAllUsers ? "ForAllUsers" : "ForOneUser");
}
struct Install {
    std::string script;
    std::string setup;
};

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

    // The set-up script and the setup library, installed as `installed` says.
    Install install(Installed installed) {
        const fs::path folder = installed == Installed::ForAllUsers ? dir / "usr/lib/tessaline" : home / ".local/lib/tessaline";
        fs::create_directories(folder);
        const Install files{(folder / "install-odbc-drivers").string(), (folder / "libtlodbcsetup.so").string()};
        fs::copy_file(script(), files.script);
        fs::copy_file(setupLibrary(), files.setup);
        if (installed == Installed::ForOneUser && runAsRoot()) {
            const passwd* nobody = ::getpwnam("nobody");
            for (fs::path owned = folder; owned != home; owned = owned.parent_path()) {
                for (const auto& entry : fs::directory_iterator(owned))
                    EXPECT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                EXPECT_EQ(::chown(owned.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
        }
        return files;
    }
    // What root runs for a set-up from `files` (its arguments after the setup library: `tail`),
    // as the route gives it: the files where they are, or first copied into `copies`.
    std::string setUpStep(Installed installed, const Install& files, const std::string& tail) const {
        if (installed == Installed::ForAllUsers) return shellWord(files.script) + " --setup " + shellWord(files.setup) + tail;
        return "install -d -m 755 " + shellWord(copies) + " &&\n" +
               copyLines(files.script, copies / "install-odbc-drivers", "755") +
               copyLines(files.setup, copies / "libtlodbcsetup.so", "644") + shellWord(copies / "install-odbc-drivers") +
               " --setup " + shellWord(copies / "libtlodbcsetup.so") + tail;
    }
    // How root's step copies a file: never through a link given as `from`, renamed into place
    // once whole.
    static std::string copyLines(const std::string& from, const fs::path& to, const std::string& mode) {
        const std::string made = to.string() + ".new";
        return "dd " + shellWord("if=" + from) + " " + shellWord("of=" + made) + " iflag=nofollow conv=fsync status=none &&\n" +
               "chmod " + mode + " " + shellWord(made) + " &&\n" + "mv -f " + shellWord(made) + " " + shellWord(to) + " &&\n";
    }
    // The setup library the driver list names after root's step.
    std::string registered(Installed installed, const Install& files) const {
        return installed == Installed::ForAllUsers ? files.setup : (copies / "libtlodbcsetup.so").string();
    }

    testenv::TempDir dir;
    fs::path home = dir / "home";
    fs::path etc = dir / "etc";
    fs::path tools = dir / "tools";
    fs::path dataSources = home / ".odbc.ini";
    fs::path settings = home / ".config/tessaline/windows/openrda.ini";
    fs::path copies = dir / "copies";
    std::vector<std::string> asUserPrefix;
};

// Debian's own driver list, as its SQLite ODBC package leaves it: a trailing blank line.
const std::string kDebianDrivers =
    "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\nUsageCount=1\n\n";

using WithoutSudo = Machine;
// The cases that need root, in a suite of their own: skipped as any other user, which ctest says.
using WithoutSudoAsRoot = Machine;

class Route : public Machine, public ::testing::WithParamInterface<Installed> {
protected:
    void SetUp() override {
        Machine::SetUp();
        // Either way root's step runs in a folder root alone may change: where the files lie, or
        // where it copies them.
        if (!runAsRoot()) GTEST_SKIP() << "only root can make a folder that root alone may change";
    }
};

// Without sudo nothing changes, and the two steps given, the drivers' one run as root and then
// the settings' one as the user, do the set-up; likewise for the undo. Root runs and names no
// file that the user may change: a Tessaline installed for one user is copied first, and the
// undo takes the copies away again.
TEST_P(Route, NothingChangesAndTheRouteGivenWorks) {
    const Installed installed = GetParam();
    const Install files = install(installed);
    writeFile(etc / "odbcinst.ini", kDebianDrivers);
    lockDriverList();
    const auto refused = asUser({files.script, "--setup", files.setup, "--copy-to", copies.string(), "--user", etc.string()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("only root may write " + (etc / "odbcinst.ini").string() +
                                  ", and sudo is not installed; nothing was changed."),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_EQ(words(refused.output).find("copy this script and the setup library into " + copies.string()) !=
                  std::string::npos,
              installed == Installed::ForOneUser)
        << "the step says what it copies, when it does\n"
        << refused.output;

    const std::string drivers = commandAfter(refused.output, "1. the drivers, as root");
    const std::string own = commandAfter(refused.output, "2. then your own settings, as yourself");
    EXPECT_EQ(drivers, setUpStep(installed, files, " " + shellWord(etc)));
    EXPECT_EQ(own, shellWord(files.script) + " --user-only");
    unlockDriverList();
    const auto rootsPart = asRoot(drivers);
    ASSERT_EQ(rootsPart.exitCode, 0) << rootsPart.output;
    lockDriverList();
    const auto usersPart = asUserShell(own);
    ASSERT_EQ(usersPart.exitCode, 0) << usersPart.output;
    const std::string list = testenv::fileText(etc / "odbcinst.ini");
    EXPECT_NE(list.find("[MYOB ODBC]"), std::string::npos);
    EXPECT_NE(list.find("\nSetup=" + registered(installed, files) + "\n"), std::string::npos) << list;
    EXPECT_EQ(list.find(home.string()), std::string::npos) << "the driver list names no file of the user's\n" << list;
    EXPECT_TRUE(fs::is_regular_file(settings));
    // Written by --user-only, the file names the undo this user can run: the settings alone.
    EXPECT_EQ(undoNamedIn(settings), shellWord(files.script) + " --remove --user-only") << testenv::fileText(settings);

    const auto undoRefused = asUser({files.script, "--remove", "--copy-to", copies.string(), "--user", etc.string()});
    EXPECT_NE(undoRefused.exitCode, 0);
    EXPECT_NE(testenv::fileText(etc / "odbcinst.ini").find("[MYOB ODBC]"), std::string::npos) << "nothing was changed";
    EXPECT_TRUE(fs::is_regular_file(settings)) << "nothing was changed";
    const std::string undoDrivers = commandAfter(undoRefused.output, "1. the drivers, as root");
    const std::string undoOwn = commandAfter(undoRefused.output, "2. then your own settings, as yourself");
    if (installed == Installed::ForAllUsers) {
        EXPECT_EQ(undoDrivers, shellWord(files.script) + " --remove " + shellWord(etc));
    } else {
        // Root runs the copy it made for the set-up, then takes both copies and their folder away.
        const std::string copied = shellWord(copies / "install-odbc-drivers");
        EXPECT_EQ(undoDrivers, copied + " --remove " + shellWord(etc) + " &&\nrm -f " + copied + " " +
                                   shellWord(copies / "libtlodbcsetup.so") + " &&\nrmdir " + shellWord(copies))
            << undoRefused.output;
    }
    EXPECT_EQ(undoOwn, shellWord(files.script) + " --remove --user-only");
    unlockDriverList();
    const auto rootsUndo = asRoot(undoDrivers);
    ASSERT_EQ(rootsUndo.exitCode, 0) << rootsUndo.output;
    lockDriverList();
    EXPECT_EQ(undoOwn, undoNamedIn(settings));
    const auto undone = asUserShell(undoOwn);
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
    EXPECT_FALSE(fs::exists(home / ".config/tessaline")) << undone.output;
    EXPECT_FALSE(fs::exists(copies)) << rootsUndo.output;
}

INSTANTIATE_TEST_SUITE_P(WithoutSudo, Route, ::testing::Values(Installed::ForAllUsers, Installed::ForOneUser),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// The drivers alone: one step, as root. A folder name is quoted as a shell reads it back.
TEST_F(WithoutSudoAsRoot, TheDriversAloneNeedOneStepAsRoot) {
    if (!runAsRoot()) GTEST_SKIP() << "only root can make a folder that root alone may change";
    const Installed installed = Installed::ForAllUsers;
    const Install files = install(installed);
    const fs::path spaced = dir / "odbc folder";
    fs::create_directories(spaced);
    const auto refused = asUser({files.script, "--setup", files.setup, "--copy-to", copies.string(), spaced.string()});
    EXPECT_NE(refused.exitCode, 0);
    const std::string command = commandAfter(refused.output, "Run it as root");
    EXPECT_EQ(command, setUpStep(installed, files, " " + shellWord(spaced))) << refused.output;
    ASSERT_EQ(asRoot(command).exitCode, 0);
    EXPECT_NE(testenv::fileText(spaced / "odbcinst.ini").find("\nSetup=" + registered(installed, files) + "\n"),
              std::string::npos);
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

// Root will name the driver library where it is: one that the user may change is refused before
// any step is given.
TEST_F(WithoutSudo, ADriverLibraryTheUserMayChangeIsRefusedBeforeAnyStep) {
    const Install files = install(Installed::ForOneUser);
    writeFile(etc / "odbcinst.ini", kDebianDrivers);
    lockDriverList();
    const auto refused = asUser({files.script, "--setup", files.setup, "--driver", files.setup, etc.string()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("root names no driver library that a user other than root may change"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("Run it as root"), std::string::npos) << refused.output;
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
}

// A library as root finds it, placed by `place` in the test's folder `dir` (root's own, as are
// the folders above it, /tmp being sticky), which returns its path.
struct LibraryCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> place;
    const char* fault;  // what the refusal names, "<dir>" standing for the test's folder; nullptr: named
};
void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.name; }

fs::path copyOfTheLibrary(const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(setupLibrary(), to);
    return to;
}
void giveToNobody(const fs::path& path) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
}
fs::path folderAnyoneMayWrite(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0777));
    return folder;
}
// A library in <dir>/roots whose search path, its RUNPATH or its RPATH (`tag`), is `entries`:
// a copy of a library linked to search a placeholder, the entries written over it.
fs::path librarySearching(const fs::path& dir, const std::string& tag, const std::string& entries) {
    const std::string placeholder = TESSALINE_SEARCH_PATH_PLACEHOLDER;
    std::string bytes = testenv::fileText(tag == "RPATH" ? TESSALINE_RPATH_FIXTURE : TESSALINE_RUNPATH_FIXTURE);
    const std::size_t at = bytes.find(placeholder);
    EXPECT_NE(at, std::string::npos) << "the fixture was linked to search " << placeholder;
    EXPECT_LE(entries.size(), placeholder.size());
    if (at != std::string::npos) bytes.replace(at, placeholder.size(), entries + std::string(placeholder.size() - entries.size(), '\0'));
    const fs::path library = dir / "roots/lib.so";
    writeFile(library, bytes);
    return library;
}

const LibraryCase kLibraryCases[] = {
    {"InAFolderAnyoneMayWrite", [](const fs::path& dir) { return copyOfTheLibrary(folderAnyoneMayWrite(dir / "open") / "lib.so"); },
     "<dir>/open can be changed by users other than root"},
    {"InAFolderOfAnotherUser",
     [](const fs::path& dir) {
         const fs::path lib = copyOfTheLibrary(dir / "theirs/lib.so");
         giveToNobody(dir / "theirs");
         return lib;
     },
     "<dir>/theirs belongs to nobody"},
    {"AFileOfAnotherUser",
     [](const fs::path& dir) {
         const fs::path lib = copyOfTheLibrary(dir / "roots/lib.so");
         giveToNobody(lib);
         return lib;
     },
     "<dir>/roots/lib.so belongs to nobody"},
    {"AFileItsGroupMayWrite",
     [](const fs::path& dir) {
         const fs::path lib = copyOfTheLibrary(dir / "roots/lib.so");
         const passwd* nobody = ::getpwnam("nobody");
         EXPECT_EQ(::chown(lib.c_str(), 0, nobody->pw_gid), 0);
         fs::permissions(lib, fs::perms(0664));
         return lib;
     },
     "<dir>/roots/lib.so can be written by users other than root"},
    {"ALinkIntoAFolderAnyoneMayWrite",
     [](const fs::path& dir) {
         copyOfTheLibrary(folderAnyoneMayWrite(dir / "open") / "lib.so");
         fs::create_directories(dir / "roots");
         fs::create_symlink("../open/lib.so", dir / "roots/lib.so");
         return dir / "roots/lib.so";
     },
     "<dir>/open can be changed by users other than root"},
    {"AnotherUsersFileInAStickyFolder",
     [](const fs::path& dir) {
         const fs::path lib = copyOfTheLibrary(dir / "sticky/lib.so");
         fs::permissions(dir / "sticky", fs::perms(01777));
         giveToNobody(lib);
         return lib;
     },
     "<dir>/sticky/lib.so belongs to nobody"},
    // Others may add entries to a sticky folder, but not take away or rename root's.
    {"RootsFileInAStickyFolder",
     [](const fs::path& dir) {
         const fs::path lib = copyOfTheLibrary(dir / "sticky/lib.so");
         fs::permissions(dir / "sticky", fs::perms(01777));
         return lib;
     },
     nullptr},
    {"ALinkToRootsFile",
     [](const fs::path& dir) {
         copyOfTheLibrary(dir / "roots/lib.so");
         fs::create_symlink("roots/lib.so", dir / "link.so");
         return dir / "link.so";
     },
     nullptr},
    // Where the library asks the loader to look for what it loads: an empty or relative entry is
    // read from the folder the loading program was started in; a folder is looked at as the
    // library itself is ($ORIGIN being the library's own folder).
    {"SearchingAnEmptyEntry", [](const fs::path& dir) { return librarySearching(dir, "RUNPATH", "$ORIGIN:"); },
     "its RUNPATH holds an empty entry, which the loader reads as the folder the program loading it was started in"},
    {"SearchingAnEmptyRpath", [](const fs::path& dir) { return librarySearching(dir, "RPATH", "/usr/lib::/lib"); },
     "its RPATH holds an empty entry"},
    {"SearchingTheCurrentFolder", [](const fs::path& dir) { return librarySearching(dir, "RUNPATH", "."); },
     "its RUNPATH names ., a folder the loader reads from the folder the program loading it was started in"},
    {"SearchingARelativeFolder", [](const fs::path& dir) { return librarySearching(dir, "RPATH", "/usr/lib:lib"); },
     "its RPATH names lib, a folder the loader reads from the folder the program loading it was started in"},
    {"SearchingAFolderAnyoneMayWrite",
     [](const fs::path& dir) {
         folderAnyoneMayWrite(dir / "roots/open");
         return librarySearching(dir, "RUNPATH", "$ORIGIN/open");
     },
     "its RUNPATH names $ORIGIN/open, and <dir>/roots/open can be written by users other than root"},
    {"SearchingAFolderOfAnotherUser",
     [](const fs::path& dir) {
         fs::create_directories(dir / "theirs");
         giveToNobody(dir / "theirs");
         return librarySearching(dir, "RPATH", "/usr/lib:" + (dir / "theirs").string());
     },
     "its RPATH names <dir>/theirs, and <dir>/theirs belongs to nobody"},
    // In a sticky folder anyone may make the missing folder.
    {"SearchingAMissingFolderOthersMayMake",
     [](const fs::path& dir) {
         fs::permissions(folderAnyoneMayWrite(dir / "sticky"), fs::perms(01777));
         return librarySearching(dir, "RUNPATH", "${ORIGIN}/../sticky/lib");
     },
     "its RUNPATH names ${ORIGIN}/../sticky/lib, and <dir>/sticky can be written by users other than root"},
    {"SearchingAFolderTheLoaderFillsIn", [](const fs::path& dir) { return librarySearching(dir, "RUNPATH", "/usr/$LIB"); },
     "its RUNPATH names /usr/$LIB, which the loader fills in and this script cannot check"},
    // A missing folder that only root may make is root's alone too.
    {"SearchingRootsFoldersOnly",
     [](const fs::path& dir) { return librarySearching(dir, "RUNPATH", "$ORIGIN:$ORIGIN/../roots/missing:/usr/lib"); },
     nullptr},
    {"AnRpathOfRootsFoldersOnly", [](const fs::path& dir) { return librarySearching(dir, "RPATH", "${ORIGIN}"); },
     nullptr},
};

class LibraryAsRoot : public ::testing::TestWithParam<std::tuple<LibraryCase, const char*>> {};

// Run as root, the drivers' set-up names no library, setup or driver, that a user other than
// root may change: it refuses, names the fault, and leaves the driver list as it was.
TEST_P(LibraryAsRoot, IsNamedOnlyWhenRootAloneMayChangeIt) {
    if (!runAsRoot()) GTEST_SKIP() << "only root";
    const auto& [c, option] = GetParam();
    testenv::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    writeFile(dir / "etc/odbcinst.ini", kDebianDrivers);
    const fs::path library = c.place(dir.path());
    const fs::path roots = copyOfTheLibrary(dir / "other/lib.so");
    const bool asSetup = std::string(option) == "--setup";
    const auto result = testenv::run({script(), "--setup", (asSetup ? library : roots).string(), "--driver",
                                      (asSetup ? roots : library).string(), (dir / "etc").string()});
    const std::string list = testenv::fileText(dir / "etc/odbcinst.ini");
    if (!c.fault) {
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(list.find((asSetup ? "\nSetup=" : "\nDriver=") + library.string() + "\n"), std::string::npos) << list;
        return;
    }
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(list, kDebianDrivers) << "nothing registered";
    std::string fault = c.fault;
    for (std::size_t at; (at = fault.find("<dir>")) != std::string::npos;) fault.replace(at, 5, dir.path().string());
    EXPECT_NE(result.output.find("refused to name " + library.string() + " in " + (dir / "etc/odbcinst.ini").string() +
                                 ": " + fault),
              std::string::npos)
        << result.output;
}

INSTANTIATE_TEST_SUITE_P(InstallOdbcDriversAsRoot, LibraryAsRoot,
                         ::testing::Combine(::testing::ValuesIn(kLibraryCases), ::testing::Values("--setup", "--driver")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::string(std::get<1>(info.param)) == "--setup" ? "AsSetup" : "AsDriver");
                         });

// Root's step runs and names its copies only in a folder that root alone may change or make, or
// a user could change a copy between its making and root's run of it. A copy folder a user may
// change, or make, is refused before any step is given, for the set-up and for its undo.
TEST_F(WithoutSudoAsRoot, ACopyFolderAUserMayChangeIsRefusedBeforeAnyStep) {
    if (!runAsRoot()) GTEST_SKIP() << "only root can make a folder that root alone may change";
    const Install files = install(Installed::ForOneUser);
    const struct {
        const char* name;
        fs::path folder;
        std::string fault;
    } cases[] = {
        {"the user's home", home / "copies", home.string() + " belongs to nobody"},
        {"a folder of the user's", dir / "theirs/copies", (dir / "theirs").string() + " belongs to nobody"},
        {"a missing folder in a sticky folder", dir / "sticky/copies",
         (dir / "sticky").string() + " can be written by users other than root"},
    };
    fs::create_directories(dir / "theirs/copies");
    giveToNobody(dir / "theirs");
    fs::permissions(folderAnyoneMayWrite(dir / "sticky"), fs::perms(01777));
    const std::string withEntries = kDebianDrivers + "\n[MYOB ODBC]\nDriver=/d.so\nSetup=/s.so\n";
    for (const auto& c : cases) {
        for (const bool undo : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (undo ? ", the undo" : ", the set-up"));
            writeFile(etc / "odbcinst.ini", undo ? withEntries : kDebianDrivers);
            const auto refused =
                undo ? asUser({files.script, "--remove", "--copy-to", c.folder.string(), etc.string()})
                     : asUser({files.script, "--setup", files.setup, "--copy-to", c.folder.string(), etc.string()});
            EXPECT_NE(refused.exitCode, 0);
            EXPECT_NE(words(refused.output)
                          .find("root runs and names copies only in a folder that root alone may change, and " + c.fault),
                      std::string::npos)
                << refused.output;
            EXPECT_EQ(refused.output.find("as root"), std::string::npos) << "no step given\n" << refused.output;
            EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), undo ? withEntries : kDebianDrivers);
        }
    }
    EXPECT_FALSE(fs::exists(dir / "sticky/copies"));
    EXPECT_TRUE(fs::is_empty(dir / "theirs/copies"));
}

// Root copies no link given as the setup library: what a link leads to may be a file that only
// root may read, which the copy would let every user read. The user's run refuses one; a link
// put in place of the library once the step was given makes root's step fail before anything is
// copied or named.
TEST_F(WithoutSudoAsRoot, ALinkGivenAsTheSetupLibraryIsNotCopied) {
    if (!runAsRoot()) GTEST_SKIP() << "only root can make a file that only root may read";
    const Install files = install(Installed::ForOneUser);
    const fs::path secret = dir / "secret";
    writeFile(secret, "root's secret\n");
    fs::permissions(secret, fs::perms(0600));
    writeFile(etc / "odbcinst.ini", kDebianDrivers);
    const fs::path link = fs::path(files.setup).parent_path() / "link.so";
    fs::create_symlink(secret, link);
    giveToNobody(link);

    const auto refused = asUser({files.script, "--setup", link.string(), "--copy-to", copies.string(), etc.string()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(words(refused.output)
                  .find("root copies no link, and the setup library " + link.string() + " is a symbolic link"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("as root"), std::string::npos) << "no step given\n" << refused.output;

    const auto given = asUser({files.script, "--setup", files.setup, "--copy-to", copies.string(), etc.string()});
    const std::string step = commandAfter(given.output, "Run it as root");
    ASSERT_EQ(step, setUpStep(Installed::ForOneUser, files, " " + shellWord(etc))) << given.output;
    fs::remove(files.setup);
    fs::create_symlink(secret, files.setup);
    giveToNobody(files.setup);
    const auto run = asRoot(step);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("Too many levels of symbolic links"), std::string::npos) << run.output;
    for (const auto& entry : fs::recursive_directory_iterator(copies))
        EXPECT_EQ(testenv::fileText(entry.path()).find("root's secret"), std::string::npos) << entry.path();
    EXPECT_EQ(testenv::fileText(etc / "odbcinst.ini"), kDebianDrivers);
}

// The driver list is made anew beside its name and renamed into place, never written through a
// link: a link at its name, dangling or not, is refused and left as it was, and nothing is made
// or changed where it leads.
TEST(DriverListRewrite, WritesNothingThroughALink) {
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
        testenv::TempDir dir;
        const fs::path target = dir / "elsewhere/odbcinst.ini";
        fs::create_directories(target.parent_path());
        if (!dangling) writeFile(target, kDebianDrivers);
        fs::create_directories(dir / "etc");
        fs::create_symlink(target, dir / "etc/odbcinst.ini");
        const auto result = testenv::run({script(), "--setup", setupLibrary(), "--driver", setupLibrary(), (dir / "etc").string()});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.output.find((dir / "etc/odbcinst.ini").string() + " is a symbolic link"), std::string::npos)
            << result.output;
        EXPECT_TRUE(fs::is_symlink(dir / "etc/odbcinst.ini"));
        EXPECT_EQ(fs::exists(target), !dangling);
        if (!dangling) {
            EXPECT_EQ(testenv::fileText(target), kDebianDrivers);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "etc"), fs::directory_iterator()), 1) << "nothing left beside it";
    }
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

// A driver list the set-up made, where there was none, says so on its first line; the undo
// removes it with the two entries, and keeps it, as it is, once something else was added to it.
TEST(DriverListRewrite, AListTheSetUpMadeGoesWithItsEntries) {
    for (const bool added : {false, true}) {
        SCOPED_TRACE(added ? "an entry added since" : "the two entries alone");
        testenv::TempDir dir;
        const std::vector<std::string> setUp{script(), "--setup", setupLibrary(), "--driver", setupLibrary(),
                                             dir.path().string()};
        ASSERT_EQ(testenv::run(setUp).exitCode, 0);
        const std::string made = testenv::fileText(dir / "odbcinst.ini");
        EXPECT_EQ(made.rfind("; Made by install-odbc-drivers for the drivers below; its --remove removes this file with them.\n\n"
                             "[MYOB ODBC]\n",
                             0),
                  0u)
            << made;
        ASSERT_EQ(testenv::run(setUp).exitCode, 0);
        EXPECT_EQ(testenv::fileText(dir / "odbcinst.ini"), made) << "a second set-up changes nothing";
        if (added) std::ofstream(dir / "odbcinst.ini", std::ios::app) << "\n[Mine]\nDriver=/mine.so\n";
        const auto undone = testenv::run({script(), "--remove", dir.path().string()});
        ASSERT_EQ(undone.exitCode, 0) << undone.output;
        if (added) {
            EXPECT_EQ(testenv::fileText(dir / "odbcinst.ini"), made.substr(0, made.find('\n') + 1) + "\n[Mine]\nDriver=/mine.so\n");
        } else {
            EXPECT_FALSE(fs::exists(dir / "odbcinst.ini")) << undone.output;
            EXPECT_NE(undone.output.find("removed " + (dir / "odbcinst.ini").string() + ", which the set-up made"),
                      std::string::npos)
                << undone.output;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), added ? 1 : 0)
            << "nothing else left";
    }
}

struct UndoCase {
    const char* name;
    std::string dataSources;          // what the user's data-source file holds once Connect ran
    const char* otherFileIn;          // a file of the user's own in this folder (relative to home), or ""
    bool dataSourcesKept;
    std::vector<const char*> gone;    // relative to home
    std::vector<const char*> kept;
    bool newHome = false;             // no ~/.config before the set-up (and never a ~/.local)
};

// What a failure prints for the case: its name and the user's files it starts from.
void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name << ": data sources " << ::testing::PrintToString(c.dataSources);
    if (*c.otherFileIn) *os << ", a file of the user's own in ~/" << c.otherFileIn;
}

class Undo : public Machine, public ::testing::WithParamInterface<UndoCase> {};

// The undo takes the folders the set-up made, those that were not there before it on the way to
// the user's data folder (which the program makes), and the data-source file Connect made, once
// nothing else is in them; what holds something of the user's stays, and so does a folder that
// was there before.
TEST_P(Undo, LeavesNoEmptyFolderOrFileBehind) {
    const UndoCase& c = GetParam();
    if (!c.newHome) asUserShell("mkdir '" + (home / ".config").string() + "'");
    ASSERT_EQ(asUser({script(), "--user-only"}).exitCode, 0);
    // The program's first start: its data folder, here left empty by the user's removal of it.
    asUserShell("mkdir -p '" + (home / ".local/share/tessaline").string() + "'");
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
                 {".config/tessaline", ".odbc.ini", ".local"}, {".config"}},
        UndoCase{"ANewHomeKeepsNoFolderOfThem", "[MYOB]\\nDriver=MYOB ODBC\\n\\n", "", false,
                 {".config", ".local", ".odbc.ini"}, {}, true},
        UndoCase{"AFolderThatWasNotThereBeforeStaysWhileItHoldsAFile", "[MYOB]\\nDriver=MYOB ODBC\\n\\n",
                 ".local/share", false, {".config", ".local/share/tessaline"}, {".local/share/mine"}, true},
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
