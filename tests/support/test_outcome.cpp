#include "test_outcome.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testenv {
namespace {

// The reason given to a skip in `result`, each line after the first indented under the test's
// name; "" when none was given.
std::string reasonOf(const testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (!part.skipped() || !*part.message()) continue;
        std::string reason = part.message();
        for (std::size_t at = reason.find('\n'); at != std::string::npos; at = reason.find('\n', at + 1))
            reason.insert(at + 1, "    ");
        return reason;
    }
    return "";
}

// "Suite.Test: reason" for every test skipped, a line each.
std::string skippedTests(const testing::UnitTest& unit) {
    std::string lines;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!test.should_run() || !test.result()->Skipped()) continue;
            // Skipped by its own word, or by its suite's set-up: its skip, or its failure.
            std::string reason = reasonOf(*test.result());
            if (reason.empty()) reason = reasonOf(suite.ad_hoc_test_result());
            if (reason.empty() && suite.ad_hoc_test_result().Failed()) reason = "the set-up of its suite failed";
            lines += std::string(suite.name()) + "." + test.name() + ": " + (reason.empty() ? "(no reason given)" : reason) + "\n";
        }
    }
    return lines;
}

}  // namespace

int runAllTests() {
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() == 0) return status;
    if (const char* report = std::getenv("TESSALINE_SKIP_REPORT"); report && *report) {
        const std::string lines = skippedTests(unit);
        const int fd = ::open(report, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            std::fprintf(stderr, "could not add the skipped tests to %s\n", report);
        if (fd >= 0) ::close(fd);
    }
    const bool allSkipped = status == 0 && unit.skipped_test_count() == unit.test_to_run_count();
    return allSkipped ? TESSALINE_ALL_SKIPPED_EXIT_CODE : status;
}

}  // namespace testenv
