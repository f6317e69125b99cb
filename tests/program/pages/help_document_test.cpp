// The help document the Help buttons open: looked for in the program folder and then where the
// program ships it, "launch.chm" before the HTML edition "launch.html"; when none is there the
// program folder's "launch.chm", which the shell reports as not found.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "controls/label_control.hpp"
#include "log/program_folder.hpp"
#include "pages/help_document.hpp"
#include "pages_fixture.hpp"
#include "seam/ui_work.hpp"
#include "shell/shell_open.hpp"

namespace pagestest {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "<html></html>\n";
}

struct SearchCase {
    const char* name;
    std::vector<const char*> present;  // files made, below the test's folder
    const char* expected;              // below the test's folder; "" for the missing answer
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class HelpDocumentSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HelpDocumentSearch, TakesTheFirstDocumentInFolderOrder) {
    const SearchCase& c = GetParam();
    testenv::TempDir dir;
    for (const char* file : c.present) touch(dir / file);
    const std::vector<std::string> folders{(dir / "program").string(), (dir / "bin").string(),
                                           (dir / "lib/tessaline").string()};
    const std::string missing = (dir / "program/launch.chm").string();
    const std::string expected = *c.expected ? (dir / c.expected).string() : missing;
    EXPECT_EQ(pages::FindHelpDocument(folders, missing), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Help, HelpDocumentSearch,
    ::testing::Values(
        SearchCase{"NoneAnywhere", {}, ""},
        SearchCase{"TheOriginalFormatFirst", {"program/launch.html", "program/launch.chm"}, "program/launch.chm"},
        SearchCase{"TheHtmlEdition", {"program/launch.html"}, "program/launch.html"},
        SearchCase{"TheProgramFolderFirst", {"program/launch.html", "bin/launch.chm"}, "program/launch.html"},
        SearchCase{"BesideTheExecutable", {"bin/launch.html", "lib/tessaline/launch.html"}, "bin/launch.html"},
        SearchCase{"AsInstalled", {"lib/tessaline/launch.html"}, "lib/tessaline/launch.html"},
        SearchCase{"AFolderOfThatNameIsNoDocument", {"program/launch.chm/x", "lib/tessaline/launch.html"},
                   "lib/tessaline/launch.html"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(HelpDocument, ANamedProgramFolderIsTheOnlyPlaceLookedIn) {
    testenv::TempDir dir;
    testenv::ScopedEnv programDir("TESSALINE_PROGRAM_DIR", dir.path().string());
    EXPECT_EQ(pages::HelpDocument(), (dir / "launch.chm").string()) << "the build's own copy is not taken";
    touch(dir / "launch.html");
    EXPECT_EQ(pages::HelpDocument(), (dir / "launch.html").string());
}

TEST(HelpDocument, TheBuildKeepsItBesideTheProgram) {
    testenv::ScopedEnv programDir("TESSALINE_PROGRAM_DIR", std::nullopt);
    // The test's folder is the build's binary folder, where the program lies too.
    EXPECT_EQ(pages::HelpDocument(), globals::ExecutableFolder() + "/launch.html");
    std::ifstream document(pages::HelpDocument());
    const std::string text((std::istreambuf_iterator<char>(document)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<title>Tessaline Help</title>"), std::string::npos);
}

using HelpButtons = PagesTest;

// With the document there, Help hands it to the desktop's viewer and shows no box.
TEST_F(HelpButtons, OpenTheDocumentWithTheDesktopsViewer) {
    touch(dir / "launch.html");
    const fs::path viewer = emptyPath / "xdg-open";
    std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
    fs::permissions(viewer, fs::perms::owner_all);
    ASSERT_TRUE(connect->Load());
    boxes.clear();
    connect->wcmdHelp_Click();
    finish->wcmdHelp_Click();
    // Nor once the viewer has ended (and before its folder goes with this test).
    shell::waitForStartedPrograms();
    EXPECT_EQ(seam::RunPendingUiWork(), 0u);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].prompt);
}

// No browser on the machine: the desktop's opener starts, finds no program for the document and
// ends with status 3. Each Help press is then told in a box naming the document, to be opened by
// hand, and logged.
TEST_F(HelpButtons, WithNothingToShowTheDocumentTheUserIsToldWhereItIs) {
    touch(dir / "launch.html");
    const fs::path viewer = emptyPath / "xdg-open";
    std::ofstream(viewer) << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    fs::permissions(viewer, fs::perms::owner_all);
    ASSERT_TRUE(connect->Load());
    boxes.clear();
    connect->wcmdHelp_Click();
    finish->wcmdHelp_Click();
    EXPECT_TRUE(boxes.empty()) << "the pages go on while the opener looks";
    shell::waitForStartedPrograms();
    EXPECT_EQ(seam::RunPendingUiWork(), 2u);
    const std::string document = (dir / "launch.html").string();
    EXPECT_EQ(prompts(), std::vector<std::string>(2, "No association for file extension\r\n" + document +
                                                         "\r\n\r\nThe help is in this file: open it by hand to read it."));
    const std::string logged = " - Could not open " + document + ": No association for file extension\r\n";
    const std::string log = logText();
    const auto first = log.find(logged);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(logged, first + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace pagestest
