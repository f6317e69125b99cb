#include "vb/hooks.hpp"

namespace vb {
namespace {
std::function<void()>& doEventsHook() {
    static std::function<void()> hook;
    return hook;
}
std::function<void(int)>& pointerHook() {
    static std::function<void(int)> hook;
    return hook;
}
int currentPointer = vbDefault;
std::uint64_t turns = 0;
}  // namespace

void DoEvents() {
    messageLoopTurned();
    // A copy, so a hook that replaces itself while running stays alive until it returns.
    if (auto hook = doEventsHook()) hook();
}

void SetMousePointer(int pointer) {
    currentPointer = pointer;
    if (auto hook = pointerHook()) hook(pointer);
}

int GetMousePointer() noexcept { return currentPointer; }

std::uint64_t turnsOfTheMessageLoop() noexcept { return turns; }
void messageLoopTurned() noexcept { ++turns; }

void setDoEventsHook(std::function<void()> hook) { doEventsHook() = std::move(hook); }
void setMousePointerHook(std::function<void(int)> hook) { pointerHook() = std::move(hook); }

}  // namespace vb
