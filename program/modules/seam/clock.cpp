/*
 * Each call uses its seam's installed handler when one is set, and otherwise falls back to the
 * system clock or shell::Sleep; the setters swap handlers in.
 */
#include "seam/clock.hpp"

#include "seam/installed_handler.hpp"
#include "shell/sleep.hpp"

namespace seam {

Clock::time_point Now() {
    if (NowHandler h = installedHandler<NowHandler>()) return h();
    return Clock::now();
}

void Sleep(std::uint32_t milliseconds) {
    if (SleepHandler h = installedHandler<SleepHandler>()) return h(milliseconds);
    shell::Sleep(milliseconds);
}

NowHandler setNowHandler(NowHandler h) { return installHandler(std::move(h)); }

SleepHandler setSleepHandler(SleepHandler h) { return installHandler(std::move(h)); }

}  // namespace seam
