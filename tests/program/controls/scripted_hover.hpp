#pragma once
// A scripted stand-in for the controls' hover seam: timers that tick only when a test fires
// them, and a pointer the test places. Installs itself for its lifetime and restores what was
// installed before.

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <QPoint>

#include "controls/hover_seam.hpp"

namespace controls::testing {

class ScriptedHover {
public:
    class Timer final : public IntervalTimer {
    public:
        Timer(std::chrono::milliseconds interval, TickHandler onTick,
              std::shared_ptr<std::vector<Timer*>> made)
            : interval_(interval), onTick_(std::move(onTick)), made_(std::move(made)) {
            made_->push_back(this);
        }
        ~Timer() override { std::erase(*made_, this); }
        void start() override { running_ = true; }
        void stop() override { running_ = false; }
        bool isRunning() const override { return running_; }
        std::chrono::milliseconds interval() const { return interval_; }
        // One tick, as the message loop would deliver it; a stopped timer does not tick.
        bool fire() {
            if (!running_) return false;
            onTick_();
            return true;
        }

    private:
        std::chrono::milliseconds interval_;
        TickHandler onTick_;
        std::shared_ptr<std::vector<Timer*>> made_;
        bool running_ = false;
    };

    ScriptedHover()
        : previousFactory_(setIntervalTimerFactory(
              [made = made_](std::chrono::milliseconds interval, TickHandler onTick) {
                  return std::make_unique<Timer>(interval, std::move(onTick), made);
              })),
          previousSource_(setPointerPositionSource([this] { return pointer_; })) {}
    ~ScriptedHover() {
        setIntervalTimerFactory(std::move(previousFactory_));
        setPointerPositionSource(std::move(previousSource_));
    }
    ScriptedHover(const ScriptedHover&) = delete;
    ScriptedHover& operator=(const ScriptedHover&) = delete;

    // Timers alive now, in the order they were made.
    const std::vector<Timer*>& timers() const { return *made_; }
    void placePointer(QPoint global) { pointer_ = global; }

private:
    std::shared_ptr<std::vector<Timer*>> made_ = std::make_shared<std::vector<Timer*>>();
    QPoint pointer_{-10000, -10000};
    IntervalTimerFactory previousFactory_;
    PointerPositionSource previousSource_;
};

}  // namespace controls::testing
