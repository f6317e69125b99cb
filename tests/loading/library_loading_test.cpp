// Where the build's binaries load the libraries they need from: their own folder and the
// system's, never the folder a program is started in. The dynamic loader reads an empty or
// relative entry of a search path (RUNPATH, RPATH) from that folder, so a program started in a
// folder holding a library of a system's name would run that library's code.

#include "elf_search_path.hpp"
#include "test_env.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

fs::path bin() { return testenv::binary("Tessaline").parent_path(); }

bool examined(const testenv::SearchPathReport& report, const fs::path& file) {
    return std::find(report.examined.begin(), report.examined.end(), file) != report.examined.end();
}

// Every program and library of the build, the tests' own included, searches only folders named
// from its own folder or from the root.
TEST(BuiltBinaries, SearchNoFolderReadFromWhereTheyAreStarted) {
    std::vector<fs::path> folders{bin()};
    if (fs::is_directory(bin().parent_path() / "lib")) folders.push_back(bin().parent_path() / "lib");
    testenv::SearchPathReport all;
    for (const fs::path& folder : folders) {
        const testenv::SearchPathReport report = testenv::startingFolderEntries(folder);
        all.examined.insert(all.examined.end(), report.examined.begin(), report.examined.end());
        all.faults.insert(all.faults.end(), report.faults.begin(), report.faults.end());
    }
    EXPECT_THAT(all.faults, ::testing::IsEmpty());
    // It read the binaries it claims to: the program, its components and libraries, the tests.
    EXPECT_GT(all.examined.size(), 20u);
    for (const char* name : {"Tessaline", "libtessadeck.so", "libcontactstore.so", "libtlvb.so", "libtlodbcsetup.so",
                             "library_loading_test"})
        EXPECT_TRUE(examined(all, bin() / name)) << name;
}

// The setup library is loaded into whatever program sets up a data source, and root may copy
// it anywhere: it names no folder to search at all.
TEST(BuiltBinaries, TheSetupLibrarySearchesNoFolderOfItsOwn) {
    EXPECT_THAT(testenv::searchPaths(bin() / "libtlodbcsetup.so"), ::testing::IsEmpty());
}

// A library a program needs, planted under its name in the folder the program is started in.
struct PlantCase {
    const char* name;
    const char* planted;  // the file name it is planted under
};
void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

class PlantedLibrary : public ::testing::TestWithParam<PlantCase> {};

// The program is started where it finds no display, so it ends at once with its own message
// once its libraries are loaded: the planted library's code never runs. Where the loader is
// told to search that folder (LD_LIBRARY_PATH), the same start runs it: the plant works, and
// the name is one the program's loading asks for.
TEST_P(PlantedLibrary, IsNotLoadedByTheProgramStartedBesideIt) {
    testenv::TempDir dir;
    fs::copy_file(TESSALINE_PLANTED_LIBRARY, dir / GetParam().planted);
    const std::vector<std::string> start{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                         "-u", "LD_LIBRARY_PATH", "-C", dir.path().string()};
    const std::string program = (bin() / "Tessaline").string();

    std::vector<std::string> searched = start;
    searched.insert(searched.end(), {"LD_LIBRARY_PATH=" + dir.path().string(), program});
    const testenv::CommandResult planted = testenv::run(searched);
    EXPECT_EQ(planted.exitCode, 97) << planted.output;
    EXPECT_NE(planted.output.find("the planted library was loaded"), std::string::npos) << planted.output;

    std::vector<std::string> beside = start;
    beside.push_back(program);
    const testenv::CommandResult started = testenv::run(beside);
    EXPECT_EQ(started.exitCode, 1) << started.output;
    EXPECT_NE(started.output.find("Tessaline needs a graphical session"), std::string::npos) << started.output;
    EXPECT_EQ(started.output.find("planted"), std::string::npos) << started.output;
}

INSTANTIATE_TEST_SUITE_P(
    BuiltProgram, PlantedLibrary,
    ::testing::Values(
        // Needed by the program itself: its own search path is read.
        PlantCase{"ALibraryTheProgramNeeds", "libsqlite3.so.0"},
        // Needed first by a library of the project's (libtldao.so): that library's search path.
        PlantCase{"ALibraryTheProjectsLibraryNeeds", "libodbc.so.2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
