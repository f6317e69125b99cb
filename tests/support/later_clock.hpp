#pragma once
// The files layer's real-time clock set ahead (or behind) for one scope, beside a test's hook on
// the other calls: a file the test just wrote then looks as long settled as the test needs,
// without a wait. With `waitsPassAtOnce`, a pause the code under test asks for moves the clock on
// by its length instead of sleeping: the code sees its time pass, and the test does not wait.

#include <ctime>
#include <utility>

#include "system_call_hook.hpp"

namespace testenv {

class LaterClock : public ScopedSystemCallHook {
public:
    explicit LaterClock(long long aheadNs, SystemCallHook hook = [](const SystemCall&) { return 0; },
                        bool waitsPassAtOnce = false)
        : ScopedSystemCallHook(std::move(hook)), aheadNs_(aheadNs), waitsPassAtOnce_(waitsPassAtOnce) {}
    int clock_gettime(clockid_t clock, struct timespec* now) override {
        const int rc = files::SystemCalls::clock_gettime(clock, now);
        const long long ns = static_cast<long long>(now->tv_sec) * 1'000'000'000 + now->tv_nsec + aheadNs_;
        now->tv_sec = static_cast<std::time_t>(ns / 1'000'000'000);
        now->tv_nsec = static_cast<long>(ns % 1'000'000'000);
        return rc;
    }
    int nanosleep(const struct timespec* duration, struct timespec* rest) override {
        if (!waitsPassAtOnce_) return ScopedSystemCallHook::nanosleep(duration, rest);
        const struct timespec none {};
        const int rc = ScopedSystemCallHook::nanosleep(&none, rest);  // the hook still sees it
        if (rc == 0) aheadNs_ += static_cast<long long>(duration->tv_sec) * 1'000'000'000 + duration->tv_nsec;
        return rc;
    }

private:
    long long aheadNs_;
    bool waitsPassAtOnce_;
};

}  // namespace testenv
