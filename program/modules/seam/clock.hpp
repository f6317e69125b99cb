#pragma once
// The program's clock and sleeping. Production reads the system clock and sleeps through the
// system's Sleep; tests install handlers that return a fixed time and record sleeps without
// waiting.

#include <chrono>
#include <cstdint>
#include <functional>

namespace seam {

using Clock = std::chrono::system_clock;

Clock::time_point Now();
void Sleep(std::uint32_t milliseconds);

using NowHandler = std::function<Clock::time_point()>;
using SleepHandler = std::function<void(std::uint32_t)>;

// Install a handler (an empty function restores the default); each returns the previous one.
NowHandler setNowHandler(NowHandler handler);
SleepHandler setSleepHandler(SleepHandler handler);

}  // namespace seam
