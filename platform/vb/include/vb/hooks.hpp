#pragma once
// Services a host program provides to code that must not link the user interface: yielding
// to the message loop and the application-wide mouse pointer. Without a host they do nothing.

#include <functional>

namespace vb {

enum MousePointer : int { vbDefault = 0, vbHourglass = 11 };

// Lets the host process pending events; re-entrant calls are the host's concern.
void DoEvents();
void SetMousePointer(int pointer);
int GetMousePointer() noexcept;

// Installed by the host (empty functions remove them).
void setDoEventsHook(std::function<void()> hook);
void setMousePointerHook(std::function<void(int)> hook);

}  // namespace vb
