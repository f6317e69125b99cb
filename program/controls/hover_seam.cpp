/*
 * Supplies the controls' repeating timers and the pointer's position. By default these are a
 * QTimer-backed IntervalTimer and QCursor::pos; otherwise they come from whatever factory or
 * source was last installed. The two setters swap file-wide function objects and hand back the
 * previous ones, so a caller can put them back afterwards.
 */
#include "controls/hover_seam.hpp"

#include <utility>

#include <QCursor>
#include <QTimer>

namespace controls {

namespace {

class QtIntervalTimer final : public IntervalTimer {
public:
    QtIntervalTimer(std::chrono::milliseconds interval, TickHandler onTick) {
        timer_.setInterval(interval);
        // The handler is moved into the connection; an empty handler makes each tick do nothing.
        QObject::connect(&timer_, &QTimer::timeout, [handler = std::move(onTick)] {
            if (handler) handler();
        });
    }
    void start() override {
        // QTimer::start on an active timer would restart its interval, so a running timer is left
        // alone.
        if (!timer_.isActive()) timer_.start();
    }
    void stop() override { timer_.stop(); }
    bool isRunning() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

// Empty until a test installs its own.
IntervalTimerFactory installedFactory;
PointerPositionSource installedPointerSource;

}  // namespace

std::unique_ptr<IntervalTimer> makeIntervalTimer(std::chrono::milliseconds interval,
                                                 TickHandler onTick) {
    if (installedFactory) {
        return installedFactory(interval, std::move(onTick));
    }
    return std::make_unique<QtIntervalTimer>(interval, std::move(onTick));
}

IntervalTimerFactory setIntervalTimerFactory(IntervalTimerFactory factory) {
    return std::exchange(installedFactory, std::move(factory));
}

QPoint pointerPosition() {
    if (installedPointerSource) return installedPointerSource();
    return QCursor::pos();
}

PointerPositionSource setPointerPositionSource(PointerPositionSource source) {
    return std::exchange(installedPointerSource, std::move(source));
}

}  // namespace controls
