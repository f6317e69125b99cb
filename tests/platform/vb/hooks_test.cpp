#include <gtest/gtest.h>

#include "vb/hooks.hpp"

namespace {

TEST(Hooks, DoNothingWithoutAHostAndCallTheHostOnceInstalled) {
    vb::DoEvents();  // no host: nothing happens
    vb::SetMousePointer(vb::vbHourglass);
    EXPECT_EQ(vb::GetMousePointer(), vb::vbHourglass);

    int yields = 0;
    std::vector<int> pointers;
    vb::setDoEventsHook([&] { ++yields; });
    vb::setMousePointerHook([&](int p) { pointers.push_back(p); });
    vb::DoEvents();
    vb::DoEvents();
    vb::SetMousePointer(vb::vbHourglass);
    vb::SetMousePointer(vb::vbDefault);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));

    vb::setDoEventsHook({});
    vb::setMousePointerHook({});
    vb::DoEvents();
    EXPECT_EQ(yields, 2);
}

TEST(Hooks, AHookMayReplaceItselfWhileItRuns) {
    int calls = 0;
    vb::setDoEventsHook([&] {
        ++calls;
        vb::setDoEventsHook({});  // destroys the installed function while it is running
    });
    vb::DoEvents();
    vb::DoEvents();
    EXPECT_EQ(calls, 1);
}

// Each DoEvents, with or without a host, and each wake of the host's own loop is a turn of
// the message loop; a turn is counted before the host handles what came, so what that handling
// does belongs to the new turn.
TEST(Hooks, EveryYieldAndEveryWakeOfTheHostsLoopIsATurn) {
    const std::uint64_t first = vb::turnsOfTheMessageLoop();
    vb::DoEvents();
    EXPECT_EQ(vb::turnsOfTheMessageLoop(), first + 1);
    std::uint64_t seenByTheHost = 0;
    vb::setDoEventsHook([&] { seenByTheHost = vb::turnsOfTheMessageLoop(); });
    vb::DoEvents();
    EXPECT_EQ(seenByTheHost, first + 2);
    vb::setDoEventsHook({});
    vb::messageLoopTurned();
    EXPECT_EQ(vb::turnsOfTheMessageLoop(), first + 3);
}

}  // namespace
