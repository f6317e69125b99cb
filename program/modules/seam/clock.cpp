#include "seam/clock.hpp"

#include <utility>

#include "shell/sleep.hpp"

namespace seam {

namespace {
NowHandler& nowHandler() {
    static NowHandler h;
    return h;
}
SleepHandler& sleepHandler() {
    static SleepHandler h;
    return h;
}
}  // namespace

Clock::time_point Now() {
    if (NowHandler h = nowHandler()) return h();
    return Clock::now();
}

void Sleep(std::uint32_t milliseconds) {
    if (SleepHandler h = sleepHandler()) return h(milliseconds);
    shell::Sleep(milliseconds);
}

NowHandler setNowHandler(NowHandler h) {
    return std::exchange(nowHandler(), std::move(h));
}

SleepHandler setSleepHandler(SleepHandler h) {
    return std::exchange(sleepHandler(), std::move(h));
}

}  // namespace seam
