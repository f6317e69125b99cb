#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "seam/message_box.hpp"
#include "shell/shell_open.hpp"
#include "support/support.hpp"
#include "test_env.hpp"

namespace {

// Programs started here are scripts of the test's own (an "installer", and xdg-open on a
// private PATH) that record their arguments in $SUPPORT_TEST_OUT; nothing real is opened.
class OpenDocument : public ::testing::Test {
protected:
    testenv::TempDir dir;
    std::filesystem::path out = dir / "out.txt";
    testenv::ScopedEnv outEnv{"SUPPORT_TEST_OUT", out.string()};
    testenv::ScopedEnv path{"PATH", (dir / "bin").string()};
    std::vector<seam::MessageBoxRequest> boxes;
    seam::MessageBoxHandler previous;

    void SetUp() override {
        std::filesystem::create_directory(dir / "bin");
        previous = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
            boxes.push_back(r);
            return seam::vbOK;
        });
    }
    void TearDown() override { seam::setMessageBoxHandler(std::move(previous)); }

    void writeScript(const std::filesystem::path& file) {
        std::ofstream(file) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$SUPPORT_TEST_OUT\"\n";
        ::chmod(file.c_str(), 0755);
    }
    std::string recorded() {
        shell::waitForStartedPrograms();
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(OpenDocument, StartsAnInstallerAndShowsNothing) {
    writeScript(dir / "Setup.exe");
    support::OpenDocument((dir / "Setup.exe").string(), "");
    EXPECT_EQ(recorded(), "|");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OpenDocument, OpensTheHelpFileWithTheDesktopsProgram) {
    writeScript(dir / "bin" / "xdg-open");
    std::ofstream(dir / "launch.chm") << "help";
    EXPECT_GT(support::ShellOpen((dir / "launch.chm").string(), ""), 32);
    EXPECT_EQ(recorded(), (dir / "launch.chm").string() + "|");
}

TEST_F(OpenDocument, AMissingFileIsShownWithItsPathAndTheCallerGoesOn) {
    const std::string missing = (dir / "launch.chm").string();
    support::OpenDocument(missing, "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "File not found\r\n" + missing);
    EXPECT_EQ(boxes[0].style, seam::vbOKOnly);
    EXPECT_EQ(boxes[0].title, "Tessaline");

    support::OpenDocument((dir / "nowhere" / "launch.chm").string(), "");
    std::ofstream(dir / "launch.chm") << "help";  // no xdg-open on PATH
    support::OpenDocument(missing, "");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].prompt, "Path not found\r\n" + (dir / "nowhere" / "launch.chm").string());
    EXPECT_EQ(boxes[2].prompt, "No association for file extension\r\n" + missing);
}

TEST(ShellErrorText, WordsEveryCode) {
    struct Case {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {2, "File not found"},
        {3, "Path not found"},
        {5, "Access denied"},
        {8, "Out of memory"},
        {11, "Invalid EXE file or error in EXE image"},
        {26, "A sharing violation occurred"},
        {27, "Incomplete or invalid file association"},
        {28, "DDE Time out"},
        {29, "DDE transaction failed"},
        {30, "DDE busy"},
        {31, "No association for file extension"},
        {32, "DLL not found"},
        {0, "Unknown error"},
        {1, "Unknown error"},
        {4, "Unknown error"},
        {25, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& c : cases) EXPECT_EQ(support::ShellErrorText(c.code), c.text) << c.code;
}

}  // namespace
