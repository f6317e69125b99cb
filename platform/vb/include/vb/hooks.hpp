#pragma once
// Services a host program provides to code that must not link the user interface: yielding
// to the message loop and the application-wide mouse pointer. Without a host they do nothing.

#include <cstdint>
#include <functional>

namespace vb {

enum MousePointer : int { vbDefault = 0, vbHourglass = 11 };

// Lets the host process pending events (a turn of the message loop); re-entrant calls are the
// host's concern.
void DoEvents();

// The turns of the message loop so far: each DoEvents, and each wake of the host's own loop to
// handle what came while the program waited (messageLoopTurned). What the world outside may change
// and is looked at once per turn (the registry, by component creation) is looked at again when it moved.
std::uint64_t turnsOfTheMessageLoop() noexcept;
void messageLoopTurned() noexcept;
void SetMousePointer(int pointer);
int GetMousePointer() noexcept;

// Installed by the host (empty functions remove them).
void setDoEventsHook(std::function<void()> hook);
void setMousePointerHook(std::function<void(int)> hook);

}  // namespace vb
