/*
 * Opens a nonblocking inotify instance and, when one can be had, a ring polling it. drain() reads
 * only when there is no ring, the ring does not answer for this thread or process, or it reports a
 * wake-up; readAll() then reads until the instance is empty. The ring is let go before the
 * descriptor it polls is closed.
 */
#include "notify/inotify_queue.hpp"

#include <unistd.h>

#include "readiness_ring.hpp"

namespace notify {

InotifyQueue::InotifyQueue() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ring_ = ReadinessRing::arm(fd_);
}

InotifyQueue::~InotifyQueue() {
    ring_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool InotifyQueue::quietWhenIdle() const { return ring_ && ring_->answersHere(); }

bool InotifyQueue::mayHaveEvents() {
    if (!ring_ || !ring_->answersHere()) return true;
    return ring_->woken();
}

void InotifyQueue::readAll(void* context, void (*each)(void*, const inotify_event&)) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // Counted before the read, so the last read that finds nothing (EAGAIN) counts too.
        ++reads_;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return;  // EAGAIN: nothing more; an error: nothing to read either
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            each(context, *event);
            // Events vary in length: a fixed header, then `len` bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace notify
