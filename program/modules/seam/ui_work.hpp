#pragma once
// Work another thread hands to the user-interface thread: what the program has to tell the user of
// something that ended elsewhere (a document opener that failed after it started). The Qt program
// queues it on its event loop; tests install a handler that keeps it, or run what waits; without a
// handler it waits in a queue until RunPendingUiWork. PostUiWork may be called from any thread at
// any time. A handler is only called under the seam's lock, so once setUiWorkHandler has returned,
// the one it replaced is never called again: the Qt program removes its handler before its loop goes.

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
