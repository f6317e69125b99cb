// scripts/install-deps against stand-in apt-get, dpkg-query and sleep: what it does when
// another package manager holds apt's lock.

#include "test_env.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

int countLines(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.rfind(start, 0) == 0;
    return n;
}

void writeScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

constexpr const char* kListsLock =
    "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)";
constexpr const char* kFrontendLock =
    "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)";

struct Case {
    const char* label;
    int updateLockFailures;   // tries of "apt-get update" that meet a held lock (-1: every try)
    int installLockFailures;  // likewise for "apt-get install"
    const char* installError; // another failure of "apt-get install", or ""
    int exitCode;             // 0 for success, else any failure
    int updateTries;
    int installTries;
    int pauses;
    const char* outputHolds;
};

const Case kCases[] = {
    {"no lock held", 0, 0, "", 0, 1, 1, 0, "Installing:"},
    {"update waits for the lists lock", 2, 0, "", 0, 3, 1, 2, "waiting for another package manager"},
    {"install waits for the dpkg lock", 0, 3, "", 0, 1, 4, 3, "/var/lib/dpkg/lock-frontend"},
    // Five minutes of pauses of five seconds, then a clear failure naming the lock.
    {"a lock held for good fails in the end", -1, 0, "", 1, 61, 0, 60,
     "still holds apt's lock after 300s:\n  E: Could not get lock /var/lib/apt/lists/lock"},
    {"another failure fails at once", 0, 0, "E: Unable to locate package x", 100, 1, 1, 0,
     "E: Unable to locate package x"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class InstallDeps : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        writeScript(bin / "dpkg-query", "exit 1\n");  // nothing is installed
        writeScript(bin / "sleep", "echo \"sleep $*\" >> \"" + log().string() + "\"\n");
        writeScript(bin / "sudo", "exec \"$@\"\n");
        // Each try of a step takes one line of that step's script: "lock", "error" or "ok".
        writeScript(bin / "apt-get",
                    "for a; do case $a in update|install) step=$a ;; esac; done\n"
                    "echo \"apt-get $step\" >> \"" + log().string() + "\"\n"
                    "script=\"" + dir.path().string() + "/$step\"\n"
                    "next=$(head -n1 \"$script\"); [ -n \"$next\" ] || next=ok\n"
                    "[ \"$next\" = forever ] || sed -i 1d \"$script\"\n"
                    "case $next in\n"
                    "  lock|forever) echo \"$LOCK_LINE\" >&2; exit 100 ;;\n"
                    "  error) echo \"$ERROR_LINE\" >&2; exit 100 ;;\n"
                    "esac\n");
        writeStep("update", c.updateLockFailures, "");
        writeStep("install", c.installLockFailures, c.installError);
    }

    void writeStep(const std::string& step, int lockFailures, const std::string& error) {
        std::ofstream out(dir / step);
        if (lockFailures < 0) out << "forever\n";
        for (int i = 0; i < lockFailures; ++i) out << "lock\n";
        if (!error.empty()) out << "error\n";
    }

    fs::path log() const { return dir / "log"; }

    testenv::TempDir dir;
    fs::path bin = [this] {
        fs::create_directory(dir / "bin");
        return dir / "bin";
    }();
};

TEST_P(InstallDeps, WaitsForAHeldLockThenFailsClearly) {
    const Case& c = GetParam();
    testenv::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    testenv::ScopedEnv lockLine("LOCK_LINE", c.installLockFailures ? kFrontendLock : kListsLock);
    testenv::ScopedEnv errorLine("ERROR_LINE", std::string(c.installError));
    const testenv::CommandResult result = testenv::run({testenv::source("scripts/install-deps").string()});

    if (c.exitCode == 0)
        EXPECT_EQ(result.exitCode, 0) << result.output;
    else
        EXPECT_NE(result.exitCode, 0) << result.output;
    const std::string calls = testenv::fileText(log());
    EXPECT_EQ(countLines(calls, "apt-get update"), c.updateTries) << calls;
    EXPECT_EQ(countLines(calls, "apt-get install"), c.installTries) << calls;
    EXPECT_EQ(countLines(calls, "sleep"), c.pauses) << calls;
    EXPECT_NE(result.output.find(c.outputHolds), std::string::npos) << result.output;
}

// A user who is not root, on a machine without sudo: nothing is installed, and the user is told
// how to do it as root.
TEST(InstallDepsWithoutSudo, InstallsNothingAndSaysHowAsRoot) {
    testenv::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    // Every command of the system but sudo, and stand-ins that find nothing installed and note
    // any apt-get.
    for (const char* folder : {"/usr/bin", "/bin"})
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename();
            if (name != "sudo" && name != "dpkg-query" && name != "apt-get" &&
                !fs::exists(fs::symlink_status(bin / name)))
                fs::create_symlink(entry.path(), bin / name);
        }
    writeScript(bin / "dpkg-query", "exit 1\n");
    writeScript(bin / "apt-get", "echo apt-get >> /dev/stderr\n");
    for (const char* name : {"dpkg-query", "apt-get"}) fs::permissions(bin / name, fs::perms(0755));

    std::vector<std::string> argv{"env", "-i", "PATH=" + bin.string()};
    if (::geteuid() == 0) {
        for (const char* word : {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"}) argv.push_back(word);
    }
    argv.push_back(testenv::source("scripts/install-deps").string());
    const testenv::CommandResult result = testenv::run(argv);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Only root may install them, and sudo is not installed."), std::string::npos)
        << result.output;
    // Root is given apt-get to run, not a script of the user's checkout; every missing package.
    const std::size_t command = result.output.find("\n  apt-get update && apt-get install -y --no-install-recommends ");
    ASSERT_NE(command, std::string::npos) << result.output;
    const std::string packages = result.output.substr(command, result.output.find('\n', command + 1) - command);
    for (const char* package : {" cmake", " qt6-base-dev", " libsqliteodbc", " khard"})
        EXPECT_NE((packages + " ").find(std::string(package) + " "), std::string::npos) << package << "\n" << packages;
    EXPECT_EQ(result.output.find(testenv::source("scripts/install-deps").string()), std::string::npos)
        << "root is not asked to run the user's script\n"
        << result.output;
    EXPECT_EQ(result.output.find("apt-get\n"), std::string::npos) << "nothing installed";
}

INSTANTIATE_TEST_SUITE_P(Scripts, InstallDeps, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
