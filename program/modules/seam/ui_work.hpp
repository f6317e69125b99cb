#pragma once
// Work that another thread hands to the user-interface thread: what the program has to tell
// the user about something that ended elsewhere (a document opener that failed after it was
// started, say). The Qt program queues it on its event loop; tests install a handler that keeps
// it, or run what waits. Without a handler the work waits in a queue until RunPendingUiWork.
//
// PostUiWork may be called from any thread at any time. A handler is only ever called while the
// seam's lock is held, so once setUiWorkHandler has returned, the handler it replaced is never
// called again: the Qt program removes its handler before its event loop goes away.

#include <cstddef>
#include <functional>

namespace seam {

using UiWork = std::function<void()>;
using UiWorkHandler = std::function<void(UiWork)>;

// Hands `work` to the user-interface thread; it runs later, never inside this call.
void PostUiWork(UiWork work);

// Runs, on the calling thread, the work that waits in the queue (the work posted while no
// handler was installed), in posting order; returns how many ran. Work posted meanwhile waits.
std::size_t RunPendingUiWork();

// Installs the handler (an empty function restores the queue); returns the previous one.
UiWorkHandler setUiWorkHandler(UiWorkHandler handler);

}  // namespace seam
