// scripts/lib/name-skipped-tests, which ends scripts/test: every skipped test of the report is
// named, with its reason, or counted on a line that points to the report, which names it.

#include "test_env.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string script() { return testenv::source("scripts/lib/name-skipped-tests").string(); }

TEST(NameSkippedTests, NamesEachTestOrCountsItAndPointsToTheReport) {
    const testenv::TempDir dir;
    const fs::path report = dir / "Skipped.log";
    // As test processes append them: one process after another, a reason's further lines indented.
    std::ofstream(report) << "A.One: only root\n"
                             "A.Two: only root\n"
                             "A.Three: no FUSE mount here:\n"
                             "    fusermount: failed\n"
                             "B/P.T/1: only root\nB/P.T/2: only root\nB/P.T/3: only root\nB/P.T/4: only root\nB/P.T/5: only root\n"
                             "C.Alone: another reason\n"
                             "B/P.T/6: only root\n"
                             "D.X/1: four\nD.X/2: four\nD.X/3: four\nD.X/4: four\n";
    const testenv::CommandResult named = testenv::run({script(), report.string()});
    ASSERT_EQ(named.exitCode, 0) << named.output;
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(named.output,
              "test: 14 tests skipped, run as " + std::string(user->pw_name) +
                  ", with their reasons (the README's \"Tests that skip\"):\n"
                  "  A.One, A.Two: only root\n"
                  "  A.Three: no FUSE mount here:\n"
                  "      fusermount: failed\n"
                  "  B/P (6 tests, each named in " + report.string() + "): only root\n"
                  "  C.Alone: another reason\n"
                  "  D.X/1, D.X/2, D.X/3, D.X/4: four\n");

    // No skip, no word.
    std::ofstream(report, std::ios::trunc).flush();
    for (const fs::path& nothing : {report, dir / "missing.log"}) {
        const testenv::CommandResult quiet = testenv::run({script(), nothing.string()});
        EXPECT_EQ(quiet.exitCode, 0);
        EXPECT_EQ(quiet.output, "") << nothing;
    }
}

}  // namespace
