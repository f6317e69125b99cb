#include "seam/clock.hpp"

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
    NowHandler previous = std::move(nowHandler());
    nowHandler() = std::move(h);
    return previous;
}

SleepHandler setSleepHandler(SleepHandler h) {
    SleepHandler previous = std::move(sleepHandler());
    sleepHandler() = std::move(h);
    return previous;
}

}  // namespace seam
