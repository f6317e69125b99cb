// What the main of every test program (test_outcome.hpp) says beyond GoogleTest's own report: a
// process whose every test skipped ends with the status ctest reads as skipped, one that ran any
// test besides keeps GoogleTest's status, and each skipped test is named with its reason in the
// report file when one is named.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    const char* filter;
    int status;
    const char* report;  // what the report file holds, "(none)" when there is none
};

const char* const kBothSkips = "Skips.First: the first reason\n    given on two lines\nSkips.Second: the second reason\n";

class TestOutcome : public ::testing::TestWithParam<Case> {};

TEST_P(TestOutcome, TheStatusSaysWhetherEveryTestSkippedAndTheReportNamesEachSkip) {
    testenv::TempDir dir;
    const fs::path report = dir / "skipped.txt";
    const testenv::CommandResult ran =
        testenv::run({"env", "TESSALINE_SKIP_REPORT=" + report.string(), testenv::binary("test_outcome_fixture").string(),
                      std::string("--gtest_filter=") + GetParam().filter});
    EXPECT_EQ(ran.exitCode, GetParam().status) << ran.output;
    EXPECT_EQ(fs::exists(report) ? testenv::fileText(report) : "(none)", GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TestOutcome,
    ::testing::Values(Case{"EverySkipped", "Skips.*", TESSALINE_ALL_SKIPPED_EXIT_CODE, kBothSkips},
                      Case{"SkippedAndPassed", "Skips.*:Passes.*", 0, kBothSkips},
                      Case{"SkippedAndFailed", "Skips.*:Fails.*", 1, kBothSkips}, Case{"NoneSkipped", "Passes.*", 0, "(none)"},
                      Case{"EverySkippedAfterAFailureOutsideTheTests", "FailsOutsideItsTest.*", 1,
                           "FailsOutsideItsTest.Skipped: the set-up of its suite failed\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a report file named, nothing is written, and the status says the same.
TEST(TestOutcomeWithoutAReport, EverySkippedIsStillSaidByTheStatus) {
    const testenv::CommandResult ran = testenv::run(
        {"env", "-u", "TESSALINE_SKIP_REPORT", testenv::binary("test_outcome_fixture").string(), "--gtest_filter=Skips.*"});
    EXPECT_EQ(ran.exitCode, TESSALINE_ALL_SKIPPED_EXIT_CODE) << ran.output;
}

}  // namespace
