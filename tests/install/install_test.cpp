// The installed program, set up as the README's "Installing" says, for both prefixes: one apart
// from the user's home, as /usr/local, and the user's own ~/.local. This build is installed
// (cmake --install) into a temporary prefix; the layout holds the program, its components and
// libraries, the ODBC driver set-up, the uninstall, the desktop entry, the icon and the help
// document, and nothing in share/tessaline, which for ~/.local is the user's data folder. Then a
// user follows the README's steps with the installed files: a fresh home folder, no TESSALINE_*
// settings, and a prefix the user may write (everything runs as another user, who then owns the
// prefix, when the test runs as root). A preloaded driver (program_driver.cpp) types the company
// file's path, presses Connect, and on the summary page presses Help and Close. The program
// writes nothing beside itself all the same, and keeps the user's data in a private folder of
// its own. Then the README's "Removing everything", which leaves nothing of Tessaline's, not even
// an empty folder.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "elf_search_path.hpp"
#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

int modeOf(const fs::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The driver's notes: "what<TAB>text" lines, several of one kind in order.
std::multimap<std::string, std::string> notes(const fs::path& report) {
    std::multimap<std::string, std::string> out;
    std::istringstream lines(testenv::fileText(report));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        out.emplace(line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1));
    }
    return out;
}

std::string note(const std::multimap<std::string, std::string>& all, const std::string& what) {
    const auto it = all.find(what);
    return it == all.end() ? "(none)" : it->second;
}

// cmake --install writes its own record (install_manifest.txt) into the build folder: whoever may
// not write there, running the tests of a build another user made, cannot install it.
bool buildIsAnothers() { return ::access(TESSALINE_BUILD_DIR, W_OK) != 0; }
const char* const kAnothersBuild =
    "cmake --install writes install_manifest.txt into the build folder, which this user may not write";

// Where the program is installed: apart from the user's home, for every user (as /usr/local),
// or in it, for the user alone (~/.local, whose share/tessaline is the user's data folder).
enum class Prefix { ForAllUsers, ForOneUser };
void PrintTo(Prefix prefix, std::ostream* os) { *os << (prefix == Prefix::ForAllUsers ? "ForAllUsers" : "ForOneUser"); }

class InstalledProgram : public ::testing::TestWithParam<Prefix> {
protected:
    void SetUp() override {
        if (buildIsAnothers()) GTEST_SKIP() << kAnothersBuild;
        // Other users may pass through, as they may through a real prefix.
        fs::permissions(root_.path(), fs::perms(0755));
        fs::create_directories(home());
        const testenv::CommandResult installed =
            testenv::run({TESSALINE_CMAKE_COMMAND, "--install", TESSALINE_BUILD_DIR, "--prefix", prefix().string()});
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    fs::path scratch() const { return root_.path() / "run"; }
    fs::path home() const { return scratch() / "home"; }
    fs::path prefix() const { return GetParam() == Prefix::ForAllUsers ? root_.path() / "prefix" : home() / ".local"; }
    fs::path bin() const { return prefix() / TESSALINE_INSTALL_BINDIR; }
    // The program's own folder: its components and libraries, its help, its scripts, its record.
    fs::path lib() const { return prefix() / TESSALINE_INSTALL_LIBDIR; }
    fs::path share() const { return prefix() / TESSALINE_INSTALL_SHAREDIR; }
    // The user's data folder, as the program finds it without XDG_DATA_HOME.
    fs::path data() const { return home() / ".local/share/tessaline"; }

    testenv::TempDir root_;
};

TEST_P(InstalledProgram, HasTheUsualLayout) {
    const fs::path files[] = {
        bin() / "Tessaline",
        lib() / "libtessadeck.so",
        lib() / "libcontactstore.so",
        lib() / "libtlregistryhelper.so",
        lib() / "libtlodbcsetup.so",
        lib() / "libtlvb.so",
        lib() / "libtlcom.so",
        lib() / "libtlregistry.so",
        lib() / "libtldao.so",
        lib() / "launch.html",
        lib() / "install-odbc-drivers",
        lib() / "uninstall",
        lib() / "installed.txt",
        share() / "applications/tessaline.desktop",
        share() / "icons/hicolor/scalable/apps/tessaline.svg",
    };
    for (const fs::path& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(::access((bin() / "Tessaline").c_str(), X_OK), 0);
    EXPECT_EQ(::access((lib() / "install-odbc-drivers").c_str(), X_OK), 0);
    EXPECT_EQ(::access((lib() / "uninstall").c_str(), X_OK), 0);
    // The user's data folder holds no installed file: the install makes no share/tessaline.
    EXPECT_FALSE(fs::exists(share() / "tessaline"));
    EXPECT_FALSE(fs::exists(data()));

    const std::string entry = testenv::fileText(share() / "applications/tessaline.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=Tessaline\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=tessaline\n"), std::string::npos) << "the icon's installed name" << entry;
    EXPECT_NE(testenv::fileText(share() / "icons/hicolor/scalable/apps/tessaline.svg").find("<svg"), std::string::npos);
    EXPECT_NE(testenv::fileText(lib() / "launch.html").find("<title>Tessaline Help</title>"), std::string::npos);

    // Every installed binary loads libraries only from folders named from its own folder or from
    // the root, never from the folder it is started in; the setup library, which root may copy
    // anywhere, names no folder at all.
    const testenv::SearchPathReport loading = testenv::startingFolderEntries(prefix());
    EXPECT_TRUE(loading.faults.empty()) << ::testing::PrintToString(loading.faults);
    EXPECT_GE(loading.examined.size(), 9u) << "the program, its libraries and its components were read";
    EXPECT_TRUE(testenv::searchPaths(lib() / "libtlodbcsetup.so").empty());
}

// A user's first start of the installed program, following the README's steps and only those:
// the drivers and the user's settings set up with the installed script (drivers kept out of
// /etc: a folder of the test's own that ODBCSYSINI names), a company file made with the
// generator built with the program, the program started, a transfer, and the set-up undone.
TEST_P(InstalledProgram, StartsFromAFreshHomeConnectsTransfersAndIsRemoved) {
    const fs::path run = scratch();
    const fs::path home = this->home();
    const fs::path report = home / "drive-report.txt";
    const fs::path opened = home / "opened.txt";
    const fs::path companyFile = home / "Harbour Test.dat";
    const fs::path odbc = run / "odbc";
    const fs::path dataSources = home / ".odbc.ini";
    // The session's temporary and runtime folders, as a login gives them: the user's own.
    const fs::path temporary = run / "tmp";
    const fs::path runtime = run / "runtime";
    fs::create_directories(home);
    fs::create_directories(odbc);
    fs::create_directories(temporary);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    // The desktop's viewer, standing in: notes what it was asked to open.
    const fs::path viewer = run / "desktop/xdg-open";
    writeFile(viewer, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    fs::permissions(viewer, fs::perms(0755));
    fs::copy_file(testenv::binary("libprogram_driver.so"), run / "driver.so");

    // Everything runs as the user, in a fresh environment: as another user when the test runs
    // as root, who then owns the scratch folder and the prefix, so that the user may write the
    // program's own folder either way.
    const bool root = ::geteuid() == 0;
    if (root) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const fs::path& owned : {run, prefix()}) {
            for (const auto& entry : fs::recursive_directory_iterator(owned))
                ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry.path();
            ASSERT_EQ(::chown(owned.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }
    const auto asUser = [&](const std::vector<std::string>& command, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv{"timeout", "300", "env", "-i", "HOME=" + home.string(),
                                      "PATH=" + viewer.parent_path().string() + ":/usr/bin:/bin", "TZ=UTC",
                                      "TMPDIR=" + temporary.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                      "ODBCSYSINI=" + odbc.string(),
                                      // unixODBC finds the user's data sources through the password
                                      // file's home folder, which the other user of a root run lacks.
                                      "ODBCINI=" + dataSources.string()};
        argv.insert(argv.end(), environment.begin(), environment.end());
        if (root) {
            const passwd* nobody = ::getpwnam("nobody");
            for (const std::string& arg :
                 {std::string("setpriv"), "--reuid=" + std::to_string(nobody->pw_uid),
                  "--regid=" + std::to_string(nobody->pw_gid), std::string("--clear-groups")})
                argv.push_back(arg);
        }
        argv.insert(argv.end(), command.begin(), command.end());
        return testenv::run(argv);
    };
    const std::string setUp = (lib() / "install-odbc-drivers").string();
    const fs::path windows = home / ".config/tessaline/windows";

    // Step 2: the drivers and the user's own settings.
    const testenv::CommandResult drivers =
        asUser({setUp, "--setup", (lib() / "libtlodbcsetup.so").string(), "--user", odbc.string()});
    ASSERT_EQ(drivers.exitCode, 0) << drivers.output;
    EXPECT_NE(testenv::fileText(odbc / "odbcinst.ini").find("[MYOB ODBC]"), std::string::npos);
    EXPECT_NE(testenv::fileText(windows / "openrda.ini").find("\n[Common]\nSchemaPath=" +
                                                     (home / ".config/tessaline/schema").string() + "\n"),
              std::string::npos);

    // Step 3: a company file from the generator built with the program.
    constexpr int kCards = 40;
    const testenv::CommandResult made =
        asUser({testenv::binary("companyfile").string(), "myob", companyFile.string(), "--cards",
                std::to_string(kCards), "--company", "Harbour Test"});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    // Step 4: the program, driven as a user would by the preloaded driver.
    std::vector<std::string> programEnvironment{
        // By its file name, found in its folder through the library path: LD_PRELOAD takes a space
        // for the end of a path, and the checkout's may hold one.
        "QT_QPA_PLATFORM=offscreen", "LD_PRELOAD=driver.so", "LD_LIBRARY_PATH=" + run.string(),
        "TESSALINE_DRIVE_COMPANYFILE=" + companyFile.string(), "TESSALINE_DRIVE_REPORT=" + report.string()};
    // A sanitised build checks that its runtime comes first; the preloaded driver comes first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    programEnvironment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                                 "verify_asan_link_order=0");
    for (const char* sanitizerOptions : {"UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* options = std::getenv(sanitizerOptions))
            programEnvironment.push_back(std::string(sanitizerOptions) + "=" + options);
    ASSERT_EQ(asUser({"test", "-w", bin().string()}).exitCode, 0) << "the user may write beside the program";
    const testenv::CommandResult program = asUser({(bin() / "Tessaline").string()}, programEnvironment);
    ASSERT_EQ(program.exitCode, 0) << program.output;

    const auto driven = notes(report);
    EXPECT_EQ(driven.count("box"), 0u) << "no message box: " << note(driven, "box");
    EXPECT_EQ(note(driven, "connect page during transfer"), "hidden");
    EXPECT_EQ(note(driven, "summary"), "Transfer Summary");
    const std::string transferred = note(driven, "transferred");
    const std::string ofTotal = " of " + std::to_string(kCards);
    ASSERT_TRUE(transferred.size() > ofTotal.size() &&
                transferred.compare(transferred.size() - ofTotal.size(), ofTotal.size(), ofTotal) == 0)
        << transferred;
    const int saved = std::stoi(transferred);
    EXPECT_GT(saved, 0);

    // Its components registered into the user's registry, from where they were installed.
    const std::string registry = testenv::fileText(home / ".config/tessaline/registry.reg");
    EXPECT_NE(registry.find("\"" + (lib() / "libtessadeck.so").string() + "\""), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"" + (lib() / "libcontactstore.so").string() + "\""), std::string::npos);
    EXPECT_NE(registry.find("\"" + (lib() / "libtlregistryhelper.so").string() + "\""), std::string::npos);

    // The workspace, the log, the lock, the key of the user's temporaries, the record of the contacts'
    // own key and the contacts in the user's data folder, made private and holding nothing else;
    // nothing beside the installed program, though the user may write there.
    const fs::path data = this->data();
    EXPECT_EQ(modeOf(data), 0700);
    int bookKeys = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename();
        if (name.starts_with("book-")) {
            ++bookKeys;
            EXPECT_EQ(modeOf(entry.path()), 0600) << entry.path();
            continue;
        }
        EXPECT_TRUE(name == "contacts" || name == "myContacts.wks" || name == "Tessaline.LOG" || name == "Tessaline.lock" ||
                    name == "temporary-names.key")
            << "the data folder holds " << entry.path();
    }
    EXPECT_EQ(bookKeys, 1) << "the contacts' own key is not recorded once";
    EXPECT_EQ(modeOf(data / "temporary-names.key"), 0600);
    // The data source Connect set up, in the user's data-source file, which it made: the user's
    // alone, as the user's other files of the program are.
    EXPECT_EQ(modeOf(dataSources), 0600);
    EXPECT_EQ(modeOf(data / "contacts"), 0700);
    EXPECT_TRUE(fs::is_regular_file(data / "myContacts.wks"));
    EXPECT_TRUE(fs::is_regular_file(data / "Tessaline.lock"));
    const std::string log = testenv::fileText(data / "Tessaline.LOG");
    EXPECT_NE(log.find(" - Started Tessaline.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" - Connection OK: Harbour Test Path "), std::string::npos) << log;
    EXPECT_NE(log.find(" - Transfer Complete "), std::string::npos) << log;
    for (const auto& entry : fs::directory_iterator(bin()))
        EXPECT_EQ(entry.path().filename(), "Tessaline") << "written beside the installed program";

    // The contacts in the user's address book.
    int cards = 0;
    for (const auto& entry : fs::directory_iterator(data / "contacts"))
        if (entry.path().extension() == ".vcf") {
            ++cards;
            EXPECT_EQ(testenv::fileText(entry.path()).rfind("BEGIN:VCARD\r\n", 0), 0u) << entry.path();
        }
    EXPECT_GT(cards, 0);
    EXPECT_LE(cards, saved);

    // Help gave the installed document to the desktop's viewer, which runs on its own and may
    // still be starting on a busy machine: its note is waited for, within the run's own bound.
    for (int waited = 0; waited < 3000 && !fs::exists(opened); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(testenv::fileText(opened), (lib() / "launch.html").string() + "\n");

    // Removing, step 1: what the program keeps for the user, as the README has the user remove it.
    EXPECT_NE(testenv::fileText(dataSources).find("[MYOB]"), std::string::npos);
    const testenv::CommandResult removed = asUser(
        {"sh", "-c", "rm -rf ~/.local/share/tessaline && rm -f ~/.config/tessaline/registry.reg ~/.config/tessaline/registry.reg.lock"});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;

    // Step 2: the undo takes back the drivers (and the driver list, which the set-up made), the
    // settings, the schema folder, the data source that Connect wrote, and the folders that were
    // not there before the set-up.
    const testenv::CommandResult undone = asUser({setUp, "--remove", "--user", odbc.string()});
    ASSERT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_FALSE(fs::exists(odbc / "odbcinst.ini")) << undone.output;
    EXPECT_FALSE(fs::exists(windows / "openrda.ini"));
    EXPECT_FALSE(fs::exists(home / ".config")) << undone.output;
    EXPECT_EQ(testenv::fileText(dataSources).find("[MYOB]"), std::string::npos);

    // Step 3: the uninstall takes every installed file and every folder the install made, and
    // says where the user's data is and what it holds.
    std::vector<fs::path> installedFiles;
    std::istringstream record(testenv::fileText(lib() / "installed.txt"));
    for (std::string line; std::getline(record, line);)
        if (line.rfind("file ", 0) == 0) installedFiles.emplace_back(line.substr(5));
    ASSERT_GT(installedFiles.size(), 10u);
    const testenv::CommandResult uninstalled = asUser({(lib() / "uninstall").string()});
    ASSERT_EQ(uninstalled.exitCode, 0) << uninstalled.output;
    for (const fs::path& file : installedFiles) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_NE(uninstalled.output.find(data.string() + " (not there)"), std::string::npos)
        << "names the user's data\n" << uninstalled.output;
    for (const char* kept : {"contacts", "workspace", "log", "lock", "temporary-names.key", "book-"})
        EXPECT_NE(uninstalled.output.find(kept), std::string::npos) << "names what it keeps\n" << uninstalled.output;

    // Nothing of Tessaline's is left in the home: no file, no folder.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(home)) left.push_back(fs::relative(entry.path(), home).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Harbour Test.dat", "drive-report.txt", "opened.txt"}))
        << "the files the test itself made, and nothing of Tessaline's\n"
        << undone.output << uninstalled.output;
}

INSTANTIATE_TEST_SUITE_P(Install, InstalledProgram, ::testing::Values(Prefix::ForAllUsers, Prefix::ForOneUser),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// The installed uninstall takes away every file the install put into the prefix and every folder
// it made, and nothing else: a folder that was there before the install stays, empty or not, and
// so does a file of another program. A second install into the prefix changes none of that.
// Whoever may not change the install changes nothing.
TEST(Uninstall, TakesAwayWhatTheInstallMadeAndNothingElse) {
    if (buildIsAnothers()) GTEST_SKIP() << kAnothersBuild;
    testenv::TempDir root;
    fs::permissions(root.path(), fs::perms(0755));
    const fs::path prefix = root / "prefix";
    const fs::path share = prefix / TESSALINE_INSTALL_SHAREDIR;
    const fs::path lib = prefix / TESSALINE_INSTALL_LIBDIR;
    // Before the install: a shared folder with another program's entry, an empty one, another
    // program beside where Tessaline goes.
    writeFile(share / "applications/other.desktop", "[Desktop Entry]\n");
    fs::create_directories(share / "icons");
    writeFile(prefix / TESSALINE_INSTALL_BINDIR / "other", "#!/bin/sh\n");
    std::vector<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) before.push_back(entry.path());

    for (int install = 0; install < 2; ++install) {
        const testenv::CommandResult installed =
            testenv::run({TESSALINE_CMAKE_COMMAND, "--install", TESSALINE_BUILD_DIR, "--prefix", prefix.string()});
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    const fs::path uninstall = lib / "uninstall";

    // Another user: refused, nothing removed.
    std::vector<std::string> otherUser{uninstall.string()};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        otherUser.insert(otherUser.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                             "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    } else {
        fs::permissions(lib, fs::perms(0555));
    }
    const testenv::CommandResult refused = testenv::run(otherUser);
    fs::permissions(lib, fs::perms(0755));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("run " + uninstall.string() + " as root"), std::string::npos) << refused.output;
    EXPECT_TRUE(fs::exists(prefix / TESSALINE_INSTALL_BINDIR / "Tessaline"));

    const testenv::CommandResult removed = testenv::run({uninstall.string()});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    std::vector<fs::path> after;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) after.push_back(entry.path());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << removed.output;
}

}  // namespace
