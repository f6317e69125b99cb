// Work handed to the user-interface thread: kept in order until run, or given to the installed
// handler; a handler once replaced is never called again.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "seam/ui_work.hpp"

namespace {

// SetUp removes any handler and runs work left by earlier tests, so counts start at zero; TearDown
// puts back the previous handler and runs whatever this test left queued.
class UiWork : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = seam::setUiWorkHandler(nullptr);
        seam::RunPendingUiWork();
    }
    void TearDown() override {
        seam::setUiWorkHandler(std::move(previous_));
        seam::RunPendingUiWork();
    }

private:
    seam::UiWorkHandler previous_;
};

// join() finishes all three posts before anything runs, so ran is never touched by two threads at
// once. The null work is not queued, so RunPendingUiWork counts 2, and it runs the work on its own
// calling thread.
TEST_F(UiWork, WithoutAHandlerWorkWaitsAndRunsInPostingOrderOnTheRunningThread) {
    std::vector<std::string> ran;
    const std::thread::id here = std::this_thread::get_id();
    std::thread elsewhere([&] {
        seam::PostUiWork([&] { ran.push_back(std::this_thread::get_id() == here ? "first here" : "first elsewhere"); });
        seam::PostUiWork([&] { ran.push_back("second"); });
        seam::PostUiWork(nullptr);  // nothing to run
    });
    elsewhere.join();
    EXPECT_TRUE(ran.empty()) << "posting never runs the work";
    EXPECT_EQ(seam::RunPendingUiWork(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first here", "second"}));
    EXPECT_EQ(seam::RunPendingUiWork(), 0u) << "each work runs once";
}

// A handler is given the work object instead of running it, and the work runs only when the
// handler calls it; once the handler is removed, new work is queued again.
TEST_F(UiWork, AHandlerReceivesTheWorkUntilItIsReplaced) {
    std::vector<seam::UiWork> given;
    seam::setUiWorkHandler([&](seam::UiWork work) { given.push_back(std::move(work)); });
    int ran = 0;
    seam::PostUiWork([&] { ++ran; });
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(ran, 0);
    given[0]();
    EXPECT_EQ(ran, 1);

    seam::setUiWorkHandler(nullptr);
    seam::PostUiWork([&] { ++ran; });
    EXPECT_EQ(given.size(), 1u) << "the removed handler hears of nothing more";
    EXPECT_EQ(seam::RunPendingUiWork(), 1u);
    EXPECT_EQ(ran, 2);
}

}  // namespace
