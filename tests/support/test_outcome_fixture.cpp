// A test program for test_outcome_test.cpp, never registered with ctest: its tests skip, pass and
// fail as their names say, and the test picks which run with --gtest_filter.

#include <gtest/gtest.h>

TEST(Skips, First) { GTEST_SKIP() << "the first reason\ngiven on two lines"; }
TEST(Skips, Second) { GTEST_SKIP() << "the second reason"; }
TEST(Passes, Always) {}
TEST(Fails, Always) { FAIL() << "as it should"; }

// A failure outside its test, in its suite's set-up, which skips the test: the process failed.
class FailsOutsideItsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ADD_FAILURE() << "before its test"; }
};
TEST_F(FailsOutsideItsTest, Skipped) {}
