// scripts/with-own-tmp-and-home, which scripts/test and scripts/fuzz run the build and the tests
// in: what the run writes into /tmp, TMPDIR or the home fails it and reaches none of the real
// folders; what another program writes in the real ones meanwhile never fails it.

#include "peer_process.hpp"
#include "test_env.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One run of the script on a shell command that answers "ready" once the run has started and
// then waits for a line before it does its part (WRITES, shell) and exits with STATUS, so that
// the test acts as another program in the middle of the run. The real TMPDIR and HOME the run
// stands in for are folders of the test's own; the real /tmp is only looked at.
class WithOwnTmpAndHome : public ::testing::Test {
protected:
    struct Outcome {
        std::string exitLine;  // "exit N"
        std::string report;    // what the script said on its standard error
    };

    Outcome runWhileAnotherProgramWrites(const std::string& writes, int status) {
        fs::create_directories(realTmpdir);
        fs::create_directories(realHome);
        // Seen by the command only where TMPDIR is the real one (the system allowed no namespace).
        std::ofstream(realTmpdir / "real") << "";
        testenv::ScopedEnv tmpdir("TMPDIR", realTmpdir.string());
        testenv::ScopedEnv home("HOME", realHome.string());
        const fs::path report = dir / "report";
        testenv::ScopedEnv reportPath("REPORT", report.string());
        testenv::PeerProcess run({"/bin/sh", "-c", "\"$@\" 2>\"$REPORT\"; echo \"exit $?\"", "sh",
                                  testenv::source("scripts/with-own-tmp-and-home").string(), (dir / "runs").string(),
                                  "/bin/sh", "-c",
                                  "read start; echo ready; read go; " + writes + "; echo done; exit " + std::to_string(status)});
        const std::string ready = run.ask("start");
        if (ready != "ready") return {ready, testenv::fileText(report)};
        // Another program of the same user, in the real folders, while the run goes on.
        fs::create_directory(realTmpdir / "another-programs");
        fs::create_directory(realHome / ".another-programs");
        EXPECT_EQ(run.ask("go"), "done");
        return {run.ask("status?"), testenv::fileText(report)};
    }

    static bool withoutNamespace(const Outcome& outcome) {
        return outcome.report.find("no mount namespace of its own here") != std::string::npos;
    }

    testenv::TempDir dir;
    fs::path realTmpdir = dir / "tmpdir";
    fs::path realHome = dir / "home";
};

TEST_F(WithOwnTmpAndHome, WhatTheRunWritesThereFailsItAndReachesNoRealFolder) {
    // A name in /tmp no other test uses.
    const std::string ownTmp = "/tmp/tessaline-" + dir.path().filename().string();
    const Outcome outcome = runWhileAnotherProgramWrites(
        "mkdir \"$TMPDIR/left\" && touch \"$HOME/.left\" && if [ ! -e \"$TMPDIR/real\" ]; then mkdir " + ownTmp +
            " && touch " + ownTmp + "/file; fi", 0);
    if (withoutNamespace(outcome)) GTEST_SKIP() << "the system allows the run no mount namespace:\n" << outcome.report;
    EXPECT_EQ(outcome.exitLine, "exit 1") << outcome.report;
    for (const std::string& named : {(realTmpdir / "left").string(), (realHome / ".left").string(), ownTmp,
                                     ownTmp + "/file"})
        EXPECT_NE(outcome.report.find("  " + named + " ("), std::string::npos) << named << "\n" << outcome.report;
    EXPECT_EQ(outcome.report.find("another"), std::string::npos) << outcome.report;
    // Kept in the run's own folders, to be looked at.
    EXPECT_NE(outcome.report.find("kept as " + (dir / "runs").string() + "/run."), std::string::npos) << outcome.report;
    for (const fs::path& real : {realTmpdir / "left", realHome / ".left", fs::path(ownTmp)})
        EXPECT_FALSE(fs::exists(fs::symlink_status(real))) << real;
}

TEST_F(WithOwnTmpAndHome, ARunThatWroteOnlyItsOwnFoldersKeepsItsExitStatus) {
    const fs::path own = dir / "own";
    fs::create_directory(own);
    const Outcome outcome = runWhileAnotherProgramWrites("touch \"" + own.string() + "/written\"", 3);
    if (withoutNamespace(outcome)) GTEST_SKIP() << "the system allows the run no mount namespace:\n" << outcome.report;
    EXPECT_EQ(outcome.exitLine, "exit 3") << outcome.report;
    EXPECT_TRUE(fs::exists(own / "written"));
    EXPECT_EQ(outcome.report, "");
}

}  // namespace
