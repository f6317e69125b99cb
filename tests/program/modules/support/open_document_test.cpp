/*
 * Tests support::OpenDocument, support::ShellOpen and support::ShellErrorText by starting shell
 * scripts in place of real programs and capturing the message boxes, queued user-interface work
 * and log lines that result. The fixture points PATH at a private bin folder, so xdg-open is
 * whatever script a test writes there, or is absent. Each script writes its arguments, each
 * followed by '|', to the file named by SUPPORT_TEST_OUT, and recorded() reads that file after
 * waiting for started programs. Failures reported after the call returns reach the message box
 * only when seam::RunPendingUiWork runs the queued work, so tests can check both the moment the
 * call returns and the later report.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "log/logging_switch.hpp"
#include "seam/message_box.hpp"
#include "seam/ui_work.hpp"
#include "shell/shell_open.hpp"
#include "support/support.hpp"
#include "test_env.hpp"

namespace {

// Programs started here are scripts of the test's own (an "installer", and xdg-open on a
// private PATH) that record their arguments in $SUPPORT_TEST_OUT; nothing real is opened.
// The log goes to the test's own program folder; work posted to the user-interface thread waits
// in the seam's queue until the test runs it.
class OpenDocument : public ::testing::Test {
protected:
    testenv::TempDir dir;
    std::filesystem::path out = dir / "out.txt";
    // The scripts find their output file through this variable, so it has to be set before any
    // program is started.
    testenv::ScopedEnv outEnv{"SUPPORT_TEST_OUT", out.string()};
    // PATH holds only the private bin folder, so a test that writes no xdg-open there has no
    // opener at all.
    testenv::ScopedEnv path{"PATH", (dir / "bin").string()};
    // The program folder is the temporary folder, so Tessaline.LOG is written where logText()
    // reads it.
    testenv::ScopedEnv programDir{"TESSALINE_PROGRAM_DIR", dir.path().string()};
    std::vector<seam::MessageBoxRequest> boxes;
    seam::MessageBoxHandler previous;
    seam::UiWorkHandler previousUiWork;
    bool previousLogging = false;

    void SetUp() override {
        std::filesystem::create_directory(dir / "bin");
        // Each box is recorded instead of shown and answered with OK, so the code under test never
        // blocks and tests can inspect prompt, style and title.
        previous = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
            boxes.push_back(r);
            return seam::vbOK;
        });
        // With no handler installed, posted work stays queued until RunPendingUiWork, which lets
        // tests show that no box appears before then.
        previousUiWork = seam::setUiWorkHandler(nullptr);
        previousLogging = globals::LoggingEnabled;
        // Logging is forced on so that failures write Tessaline.LOG; TearDown restores the
        // previous value.
        globals::LoggingEnabled = true;
    }
    void TearDown() override {
        // Waiting for every script and running leftover work before the handlers are put back
        // means late reports are still handled by this fixture's box recorder.
        shell::waitForStartedPrograms();
        seam::RunPendingUiWork();
        globals::LoggingEnabled = previousLogging;
        seam::setUiWorkHandler(std::move(previousUiWork));
        seam::setMessageBoxHandler(std::move(previous));
    }

    std::string logText() {
        std::ifstream in(dir / "Tessaline.LOG", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void writeScript(const std::filesystem::path& file) {
        // Because printf repeats its format once per argument, or prints it once with none, no
        // arguments record "|" and a single path records "path|".
        std::ofstream(file) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$SUPPORT_TEST_OUT\"\n";
        ::chmod(file.c_str(), 0755);
    }
    std::string recorded() {
        // Programs are started without being waited for, so reading first could find an empty or
        // missing file.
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
    // The script ran and recorded an empty argument list, and no box was shown.
    EXPECT_EQ(recorded(), "|");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OpenDocument, OpensTheHelpFileWithTheDesktopsProgram) {
    writeScript(dir / "bin" / "xdg-open");
    std::ofstream(dir / "launch.chm") << "help";
    // The test treats any return value above 32 as success.
    EXPECT_GT(support::ShellOpen((dir / "launch.chm").string(), ""), 32);
    EXPECT_EQ(recorded(), (dir / "launch.chm").string() + "|");
}

// No browser on the machine: xdg-open starts, looks for one and ends with status 3 a few seconds
// later, after the caller has gone on.
TEST_F(OpenDocument, AnOpenerThatFindsNothingToShowTheFileIsToldLaterWithTheFilesPath) {
    std::ofstream(dir / "bin" / "xdg-open")
        << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    ::chmod((dir / "bin" / "xdg-open").c_str(), 0755);
    const std::string help = (dir / "launch.html").string();
    std::ofstream(help) << "help";

    support::OpenDocument(help, "");
    EXPECT_TRUE(boxes.empty()) << "the call returns once the opener is started";
    shell::waitForStartedPrograms();
    EXPECT_TRUE(boxes.empty()) << "the box waits for the user-interface thread";
    // Exactly one piece of work was queued, and running it is what shows the box.
    EXPECT_EQ(seam::RunPendingUiWork(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "No association for file extension\r\n" + help);
    EXPECT_EQ(boxes[0].style, seam::vbOKOnly);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    // The log line carries the same path and worded error as the box, followed by CRLF.
    EXPECT_TRUE(logText().ends_with(" - Could not open " + help + ": No association for file extension\r\n"))
        << logText();
}

TEST_F(OpenDocument, AnOpenerThatShowsTheFileLeavesNothingToTell) {
    writeScript(dir / "bin" / "xdg-open");
    std::ofstream(dir / "launch.html") << "help";
    support::OpenDocument((dir / "launch.html").string(), "");
    EXPECT_EQ(recorded(), (dir / "launch.html").string() + "|");
    // An opener that succeeds queues no work, so nothing is shown or logged.
    EXPECT_EQ(seam::RunPendingUiWork(), 0u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(logText(), "");
}

TEST_F(OpenDocument, AMissingFileIsShownWithItsPathAndTheCallerGoesOn) {
    const std::string missing = (dir / "launch.chm").string();
    support::OpenDocument(missing, "");
    // The missing file is reported at once: the box is already recorded without any queued work
    // being run.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "File not found\r\n" + missing);
    EXPECT_EQ(boxes[0].style, seam::vbOKOnly);
    EXPECT_EQ(boxes[0].title, "Tessaline");

    support::OpenDocument((dir / "nowhere" / "launch.chm").string(), "");
    // The file now exists, but PATH has no xdg-open, so the third call reports the "No
    // association" text synchronously.
    std::ofstream(dir / "launch.chm") << "help";  // no xdg-open on PATH
    support::OpenDocument(missing, "");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].prompt, "Path not found\r\n" + (dir / "nowhere" / "launch.chm").string());
    EXPECT_EQ(boxes[2].prompt, "No association for file extension\r\n" + missing);
    EXPECT_NE(logText().find(" - Could not open " + missing + ": File not found\r\n"), std::string::npos) << logText();
    EXPECT_NE(logText().find(" - Could not open " + missing + ": No association for file extension\r\n"),
              std::string::npos)
        << logText();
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
    // Codes without their own wording, including 0, 1, negative values and gaps such as 4 and 25,
    // all fall back to "Unknown error".
    for (const auto& c : cases) EXPECT_EQ(support::ShellErrorText(c.code), c.text) << c.code;
}

}  // namespace
