#pragma once
// What the controls ask of the outside world while the pointer hovers: a repeating timer and the
// pointer's position on the screen. The program uses Qt's timer and cursor; tests install a factory
// of timers they fire by hand, and a pointer they place, so no test waits on a clock or a real pointer.

#include <chrono>
#include <functional>
#include <memory>

#include <QPoint>

namespace controls {

// A repeating timer. `start` on a running timer keeps it running without restarting its
// interval; `stop` on a stopped timer does nothing. Ticks arrive through the message loop.
class IntervalTimer {
public:
    virtual ~IntervalTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

using TickHandler = std::function<void()>;
using IntervalTimerFactory = std::function<std::unique_ptr<IntervalTimer>(
    std::chrono::milliseconds interval, TickHandler onTick)>;

// A stopped timer that calls `onTick` every `interval` while it runs, made by the installed
// factory (a Qt timer when none is installed).
std::unique_ptr<IntervalTimer> makeIntervalTimer(std::chrono::milliseconds interval,
                                                 TickHandler onTick);

// Installs the factory (an empty function restores Qt's timer); returns the previous one.
// Timers already made keep working as they were made.
IntervalTimerFactory setIntervalTimerFactory(IntervalTimerFactory factory);

using PointerPositionSource = std::function<QPoint()>;

// The pointer's position in global (screen) pixels.
QPoint pointerPosition();

// Installs the source (an empty function restores QCursor::pos); returns the previous one.
PointerPositionSource setPointerPositionSource(PointerPositionSource source);

}  // namespace controls
