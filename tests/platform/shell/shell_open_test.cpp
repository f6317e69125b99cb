#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "shell/shell_open.hpp"
#include "test_env.hpp"

namespace {

void writeFile(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    std::ofstream(file, std::ios::binary) << text;
    ::chmod(file.c_str(), mode);
}

// Every program started here is a script of the test's own that records its arguments and
// working folder in $SHELL_TEST_OUT; xdg-open is such a script on a private PATH, so nothing
// real is ever opened.
class ShellOpen : public ::testing::Test {
protected:
    testenv::TempDir dir;
    std::filesystem::path out = dir / "out.txt";
    std::filesystem::path bin = dir / "bin";
    testenv::ScopedEnv outEnv{"SHELL_TEST_OUT", out.string()};
    testenv::ScopedEnv path{"PATH", bin.string()};

    static constexpr const char* kRecorder = "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$SHELL_TEST_OUT\"\n"
                                            "printf '\\n%s' \"$(pwd)\" >> \"$SHELL_TEST_OUT\"\n";

    void SetUp() override { std::filesystem::create_directory(bin); }
    void installFakeXdgOpen() { writeFile(bin / "xdg-open", kRecorder, 0755); }

    std::string recorded() {
        shell::waitForStartedPrograms();
        return testenv::fileText(out);
    }
};

TEST_F(ShellOpen, StartsAnExecutableItselfWithItsParametersAndWorkingFolder) {
    writeFile(dir / "setup", kRecorder, 0755);
    std::filesystem::create_directory(dir / "work");
    const auto code = shell::ShellExecute("Open", (dir / "setup").string(), R"(/S "two words" $(x))",
                                          (dir / "work").string());
    EXPECT_GT(code, 32);
    EXPECT_EQ(recorded(), "[/S][two words][$(x)]\n" + (dir / "work").string());
}

TEST_F(ShellOpen, HandsDocumentsAndAddressesToXdgOpen) {
    installFakeXdgOpen();
    writeFile(dir / "launch.chm", "help", 0644);
    struct Case {
        std::string file;
        std::string parameters;
    } cases[] = {
        {(dir / "launch.chm").string(), ""},
        {(dir / "launch.chm").string(), "ignored for documents"},
        {dir.path().string(), ""},
        {"https://www.example.invalid/tessaline", ""},
        {"mailto:support@example.invalid", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::ShellExecute("open", c.file, c.parameters, ""), shell::se::Started) << c.file;
        EXPECT_EQ(recorded().substr(0, c.file.size() + 3), "[" + c.file + "]\n") << c.file;
        std::filesystem::remove(out);
    }
}

TEST_F(ShellOpen, MapsFailuresToTheShellsCodes) {
    writeFile(dir / "no-interpreter", "echo plain text\n", 0755);
    writeFile(dir / "launch.chm", "help", 0644);
    struct Case {
        const char* what;
        std::string operation;
        std::string file;
        std::string directory;
        std::int32_t code;
    } cases[] = {
        {"empty name", "open", "", "", shell::se::FileNotFound},
        {"missing file", "open", (dir / "missing.chm").string(), "", shell::se::FileNotFound},
        {"missing folder", "open", (dir / "nowhere" / "launch.chm").string(), "", shell::se::PathNotFound},
        {"file as folder", "open", (dir / "launch.chm" / "x").string(), "", shell::se::PathNotFound},
        {"missing working folder", "open", (dir / "launch.chm").string(), (dir / "nowhere").string(),
         shell::se::PathNotFound},
        {"other verb", "print", (dir / "launch.chm").string(), "", shell::se::NoAssociation},
        {"no xdg-open", "open", (dir / "launch.chm").string(), "", shell::se::NoAssociation},
        {"not a program", "", (dir / "no-interpreter").string(), "", shell::se::BadFormat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::ShellExecute(c.operation, c.file, "", c.directory), c.code) << c.what;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The desktop opener finds out only after its start whether anything can show the file; a
// caller that asks hears of its failure once it ends, on another thread.
class OpenerOutcome : public ShellOpen {
protected:
    std::mutex mutex;
    std::vector<std::int32_t> told;

    std::int32_t open(const std::string& file) {
        return shell::ShellExecute("open", file, "", "", shell::SW_SHOWNORMAL, [this](std::int32_t code) {
            std::lock_guard lock(mutex);
            told.push_back(code);
        });
    }
    std::vector<std::int32_t> toldSoFar() {
        std::lock_guard lock(mutex);
        return told;
    }
};

TEST_F(OpenerOutcome, AnOpenerThatEndsWithoutOpeningTheFileIsReportedWithTheShellsCode) {
    writeFile(dir / "launch.html", "help", 0644);
    struct Case {
        const char* what;
        const char* script;  // the body of xdg-open
        std::vector<std::int32_t> told;
    } cases[] = {
        {"opened", "exit 0", {}},
        {"syntax error", "exit 1", {shell::se::OutOfResources}},
        {"file missing", "exit 2", {shell::se::FileNotFound}},
        {"no method available", "echo \"xdg-open: no method available\" >&2; exit 3", {shell::se::NoAssociation}},
        {"the program found failed", "exit 4", {shell::se::AssociationIncomplete}},
        {"killed", "kill -9 $$", {shell::se::OutOfResources}},
    };
    for (const auto& c : cases) {
        writeFile(bin / "xdg-open", std::string("#!/bin/sh\n") + c.script + "\n", 0755);
        told.clear();
        EXPECT_EQ(open((dir / "launch.html").string()), shell::se::Started) << c.what;
        shell::waitForStartedPrograms();
        EXPECT_EQ(toldSoFar(), c.told) << c.what;
    }
}

TEST_F(OpenerOutcome, TheCallReturnsWhileTheOpenerRunsAndTheFailureComesWhenItEnds) {
    writeFile(dir / "launch.html", "help", 0644);
    const std::filesystem::path gate = dir / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    writeFile(bin / "xdg-open", "#!/bin/sh\nread line < '" + gate.string() + "'\nexit 3\n", 0755);
    // Only a started opener reads the gate; without one, opening it to write would wait forever.
    ASSERT_EQ(open((dir / "launch.html").string()), shell::se::Started);
    EXPECT_TRUE(toldSoFar().empty()) << "nothing is known while the opener runs";
    std::ofstream(gate) << "go\n";
    shell::waitForStartedPrograms();
    EXPECT_EQ(toldSoFar(), std::vector<std::int32_t>{shell::se::NoAssociation});
}

// Once the wait is over, no waiter of a started program is left running: what a waiter's thread
// holds is freed as the thread ends, which a process exiting right after the wait would leak.
TEST_F(OpenerOutcome, NoWaiterOutlivesTheWaitForStartedPrograms) {
    const auto threads = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    writeFile(dir / "launch.html", "help", 0644);
    writeFile(bin / "xdg-open", "#!/bin/sh\nexit 3\n", 0755);
    const std::size_t before = threads();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(open((dir / "launch.html").string()), shell::se::Started);
    shell::waitForStartedPrograms();
    EXPECT_EQ(threads(), before);
}

TEST_F(OpenerOutcome, AStartedProgramIsNeverReportedOnWhateverItsEnd) {
    writeFile(dir / "setup", "#!/bin/sh\nexit 3\n", 0755);
    EXPECT_EQ(open((dir / "setup").string()), shell::se::Started);
    shell::waitForStartedPrograms();
    EXPECT_TRUE(toldSoFar().empty());
}

// A case that needs a file its user may not read, in a suite of its own: skipped as root, which
// ctest says.
using ShellOpenAsAUser = ShellOpen;

TEST_F(ShellOpenAsAUser, AnUnreadableDocumentIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    installFakeXdgOpen();
    writeFile(dir / "secret.chm", "x", 0);
    EXPECT_EQ(shell::ShellExecute("open", (dir / "secret.chm").string(), "", ""), shell::se::AccessDenied);
}

}  // namespace
