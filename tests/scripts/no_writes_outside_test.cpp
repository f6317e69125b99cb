// scripts/no-writes-outside, which scripts/test and scripts/fuzz run the build and the tests under.
// As root, in a mount namespace of its own: whatever the run writes into /tmp, /home, TMPDIR or
// the home fails it and reaches none of the real folders. With the real folders (any other user,
// or where no namespace is given): a new entry of a name the project makes there fails the run,
// any other is named only. What another program writes in the real folders meanwhile never fails
// it.

#include "peer_process.hpp"
#include "test_env.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class NoWritesOutside : public ::testing::Test {
protected:
    struct Outcome {
        std::string exitLine;  // "exit N"
        std::string report;    // what the script said on its standard error
    };

    // One run of the script on a shell command that answers "ready" once the run has started and
    // then waits for a line before it does its part (WRITES, shell), noted as the test "Writer"
    // in the run's record of what ran when, and exits with STATUS, so that the test acts as another
    // program in the middle of the run. The real TMPDIR and HOME are
    // folders of the test's own; the real /tmp and /home are only looked at. With
    // NamespaceRefused, `unshare` fails as it does where the number of namespaces allowed is used
    // up.
    enum class Namespace { AsTheSystemGives, Refused };
    Outcome runWhileAnotherProgramWrites(const std::string& writes, int status,
                                         Namespace given = Namespace::AsTheSystemGives) {
        fs::create_directories(realTmpdir);
        fs::create_directories(realHome / ".local/share");
        const fs::path tools = dir / "tools";
        fs::create_directories(tools);
        std::ofstream(tools / "unshare") << "#!/bin/sh\necho 'unshare: unshare failed: No space left on device' >&2\n"
                                            "exit 1\n";
        fs::permissions(tools / "unshare", fs::perms(0755));
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        testenv::ScopedEnv searched("PATH", given == Namespace::Refused ? tools.string() + ":" + path : path);
        testenv::ScopedEnv tmpdir("TMPDIR", realTmpdir.string());
        testenv::ScopedEnv home("HOME", realHome.string());
        // As a developer's machine has it: other programs write there (CI's own runs set it).
        testenv::ScopedEnv othersRun("TESSALINE_NOTHING_ELSE_RUNS", std::nullopt);
        const fs::path report = dir / "report";
        testenv::ScopedEnv reportPath("REPORT", report.string());
        testenv::PeerProcess run({"/bin/sh", "-c", "\"$@\" 2>\"$REPORT\"; echo \"exit $?\"", "sh",
                                  testenv::source("scripts/no-writes-outside").string(), (dir / "runs").string(),
                                  "/bin/sh", "-c",
                                  // Its start by the file system's clock, as the entries' stamps are,
                                  // to the millisecond they are told in.
                                  "read start; echo ready; read go; : >\"$TESSALINE_RAN.began\"; "
                                  "began=$(stat -c %.3Y \"$TESSALINE_RAN.began\"); " + writes +
                                      "; echo \"$began $(date +%s.%N) test Writer\" >>\"$TESSALINE_RAN\"; echo done; exit " +
                                      std::to_string(status)});
        const std::string ready = run.ask("start");
        if (ready != "ready") return {ready, testenv::fileText(report)};
        // Another program of the same user, in the real folders, while the run goes on.
        fs::create_directory(realTmpdir / "another-programs");
        fs::create_directory(realHome / ".another-programs");
        // Made before the writer begins by the file system's clock, which stamps by its tick.
        waitForTheFileSystemsClockToPass(realHome / ".another-programs");
        EXPECT_EQ(run.ask("go"), "done");
        return {run.ask("status?"), testenv::fileText(report)};
    }

    // Until a file made now is stamped at a later millisecond than `entry` changed.
    void waitForTheFileSystemsClockToPass(const fs::path& entry) {
        struct stat made {};
        ASSERT_EQ(::stat(entry.c_str(), &made), 0) << entry;
        const fs::path probe = dir / "clock-probe";
        for (struct stat now {};; ::usleep(1000)) {
            std::ofstream(probe).flush();
            ASSERT_EQ(::stat(probe.c_str(), &now), 0) << probe;
            if (now.st_mtim.tv_sec * 1000 + now.st_mtim.tv_nsec / 1'000'000 >
                made.st_ctim.tv_sec * 1000 + made.st_ctim.tv_nsec / 1'000'000)
                return;
        }
    }
    static bool withoutNamespace(const Outcome& outcome) {
        return outcome.report.find("no mount namespace of its own") != std::string::npos;
    }
    static bool named(const Outcome& outcome, const std::string& path) {
        return outcome.report.find("  " + path + " (") != std::string::npos;
    }
    // The report's line about `path`: what it is, when it was made and what ran then.
    static std::string lineAbout(const Outcome& outcome, const std::string& path) {
        const std::size_t at = outcome.report.find("  " + path + " (");
        return at == std::string::npos ? "" : outcome.report.substr(at, outcome.report.find('\n', at) - at);
    }

    testenv::TempDir dir;
    fs::path realTmpdir = dir / "tmpdir";
    fs::path realHome = dir / "home";
};

// Root's case, in a suite of its own: skipped as any other user, which ctest says.
using NoWritesOutsideAsRoot = NoWritesOutside;

TEST_F(NoWritesOutsideAsRoot, WhatTheRunWritesThereFailsItAndReachesNoRealFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root is given a mount namespace (no user namespace: owners stay)";
    // Names in /tmp and /home no other test uses.
    const std::string ownTmp = "/tmp/tessaline-" + dir.path().filename().string();
    const std::string ownHome = "/home/" + dir.path().filename().string();
    const Outcome outcome = runWhileAnotherProgramWrites(
        "mkdir \"$TMPDIR/left\" && touch \"$HOME/.left\" && mkdir " + ownTmp + " " + ownHome + " && touch " + ownTmp +
            "/file", 0);
    if (withoutNamespace(outcome)) GTEST_SKIP() << "the system allows the run no mount namespace:\n" << outcome.report;
    EXPECT_EQ(outcome.exitLine, "exit 1") << outcome.report;
    for (const std::string& path :
         {(realTmpdir / "left").string(), (realHome / ".left").string(), ownTmp, ownTmp + "/file", ownHome})
        EXPECT_NE(lineAbout(outcome, path).find(", while test Writer ran)"), std::string::npos) << path << "\n"
                                                                                               << outcome.report;
    EXPECT_EQ(outcome.report.find("another"), std::string::npos) << outcome.report;
    // Kept in the run's own folders, to be looked at.
    EXPECT_NE(outcome.report.find("kept in " + (dir / "runs").string() + "/run."), std::string::npos) << outcome.report;
    for (const fs::path& real : {realTmpdir / "left", realHome / ".left", fs::path(ownTmp), fs::path(ownHome)})
        EXPECT_FALSE(fs::exists(fs::symlink_status(real))) << real;
}

// The run's own folders: the checkout and the folder given for the run's (which, as root, stays at
// its path where it lies in a folder stood in for: a build under /tmp).
TEST_F(NoWritesOutside, ARunThatWroteOnlyItsOwnFoldersKeepsItsExitStatus) {
    const fs::path own = dir / "runs/own";
    fs::create_directories(own);
    const Outcome outcome = runWhileAnotherProgramWrites("touch \"" + own.string() + "/written\"", 3);
    EXPECT_EQ(outcome.exitLine, "exit 3") << outcome.report;
    EXPECT_TRUE(fs::exists(own / "written"));
    EXPECT_EQ(outcome.report.find("wrote past"), std::string::npos) << outcome.report;
}

// As a user, or as root where the system refuses a namespace (told in words): the real folders.
TEST_F(NoWritesOutside, WithTheRealFoldersANewEntryOfANameTheProjectMakesFailsTheRun) {
    const bool root = ::geteuid() == 0;
    const Outcome outcome = runWhileAnotherProgramWrites(
        "mkdir \"$HOME/.local/share/tessaline\" \"$TMPDIR/tessaline-left\" && touch \"$HOME/.other-left\"", 0,
        Namespace::Refused);
    EXPECT_EQ(outcome.exitLine, "exit 1") << outcome.report;
    const std::size_t counted = outcome.report.find("wrote past its own folders");
    ASSERT_NE(counted, std::string::npos) << outcome.report;
    for (const fs::path& path : {realHome / ".local/share/tessaline", realTmpdir / "tessaline-left"}) {
        EXPECT_NE(outcome.report.find("  " + path.string() + " (", counted), std::string::npos) << path << "\n"
                                                                                                << outcome.report;
        EXPECT_NE(lineAbout(outcome, path.string()).find(", while test Writer ran)"), std::string::npos) << outcome.report;
    }
    // Named, not counted: no name the project makes; another program's, made while the run noted
    // nothing running.
    for (const fs::path& path : {realHome / ".other-left", realHome / ".another-programs", realTmpdir / "another-programs"})
        EXPECT_LT(outcome.report.find("  " + path.string() + " ("), counted) << path << "\n" << outcome.report;
    EXPECT_NE(lineAbout(outcome, (realHome / ".another-programs").string()).find(", when nothing the run noted ran)"),
              std::string::npos)
        << outcome.report;
    if (root) {
        EXPECT_NE(outcome.report.find("allows no more mount namespaces"), std::string::npos) << outcome.report;
        EXPECT_EQ(outcome.report.find("No space left on device"), std::string::npos) << outcome.report;
    }
}

}  // namespace
