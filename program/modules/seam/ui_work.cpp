/*
 * Keeps one mutex-guarded state holding the handler and a queue; each post goes to the handler
 * under the lock or into the queue, which RunPendingUiWork drains.
 */
#include "seam/ui_work.hpp"

#include <deque>
#include <mutex>
#include <utility>

namespace seam {

namespace {

struct UiWorkSeam {
    std::mutex mutex;
    UiWorkHandler handler;
    std::deque<UiWork> pending;
};

// Never destroyed: a program's waiter thread may still post while the process exits.
UiWorkSeam& seamState() {
    static auto* state = new UiWorkSeam;
    return *state;
}

}  // namespace

void PostUiWork(UiWork work) {
    if (!work) return;
    UiWorkSeam& s = seamState();
    std::lock_guard lock(s.mutex);
    if (s.handler)
        s.handler(std::move(work));
    else
        s.pending.push_back(std::move(work));
}

std::size_t RunPendingUiWork() {
    std::deque<UiWork> ready;
    {
        UiWorkSeam& s = seamState();
        std::lock_guard lock(s.mutex);
        // Swapping the queue out under the lock lets the work run unlocked, so work that posts
        // more lands in the fresh queue for the next call.
        ready.swap(s.pending);
    }
    for (UiWork& work : ready) work();
    return ready.size();
}

UiWorkHandler setUiWorkHandler(UiWorkHandler handler) {
    UiWorkSeam& s = seamState();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.handler, std::move(handler));
}

}  // namespace seam
