// The hover seam's defaults: Qt's timer ticking through the message loop, and Qt's cursor.

#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/hover_seam.hpp"

namespace controls {
namespace {

TEST(HoverSeamTest, QtTimerStartsStopsAndTicksThroughTheMessageLoop) {
    int ticks = 0;
    // A zero interval ticks on the next pass of the message loop, so nothing waits on a clock.
    const auto timer = makeIntervalTimer(std::chrono::milliseconds(0), [&] { ++ticks; });
    EXPECT_FALSE(timer->isRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);

    timer->start();
    timer->start();
    EXPECT_TRUE(timer->isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }));

    timer->stop();
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    const int stoppedAt = ticks;
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(HoverSeamTest, InstalledFactoryAndPointerReplaceQtsUntilRestored) {
    int made = 0;
    auto previous = setIntervalTimerFactory(
        [&](std::chrono::milliseconds, TickHandler) -> std::unique_ptr<IntervalTimer> {
            ++made;
            return nullptr;
        });
    EXPECT_EQ(makeIntervalTimer(std::chrono::milliseconds(100), {}), nullptr);
    EXPECT_EQ(made, 1);
    setIntervalTimerFactory(std::move(previous));
    EXPECT_NE(makeIntervalTimer(std::chrono::milliseconds(100), {}), nullptr);
    EXPECT_EQ(made, 1);

    auto previousSource = setPointerPositionSource([] { return QPoint(12, 34); });
    EXPECT_EQ(pointerPosition(), QPoint(12, 34));
    setPointerPositionSource(std::move(previousSource));
    EXPECT_EQ(pointerPosition(), QCursor::pos());
}

}  // namespace
}  // namespace controls
