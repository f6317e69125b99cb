#pragma once
// InotifyQueue: one inotify instance, read without blocking, whose callers may ask for its
// pending events as often as they like. Asking costs a read() only when the kernel has said,
// since the last time, that the instance has something to read: the instance is polled
// through an io_uring ring, and the kernel places the answer in memory the process shares
// with it. With nothing pending, asking is a few loads.
//
// Guarantee: drain() hands over every event the kernel queued before the call, as a read()
// would, when
//   - the event was caused by the calling thread, or by anyone before the calling thread
//     last entered the kernel (a system call, a fault): a process that changed a file and
//     then told this one so (by a pipe, a signal, a wait for its end, a lock) is covered;
//   - or the calling thread is not the one that armed the ring, or the ring could not be
//     had (the kernel is too old, io_uring is turned off or refused): then every call reads.
// Not covered: another thread of this process changes a watched file and then tells the
// arming thread through memory alone (an atomic, an uncontended mutex) within the
// microseconds before the kernel's notice reaches that thread. Callers whose own code makes
// such changes mark them themselves.
//
// Not thread-safe: a caller serialises the calls on one queue. A child of fork() never uses
// the parent's ring; it reads every time.

#include <sys/inotify.h>

#include <cstdint>
#include <memory>

namespace notify {

class ReadinessRing;

class InotifyQueue {
public:
    InotifyQueue();
    ~InotifyQueue();
    InotifyQueue(const InotifyQueue&) = delete;
    InotifyQueue& operator=(const InotifyQueue&) = delete;

    // The inotify descriptor; -1 when the kernel gave none (then nothing can be watched).
    int fd() const { return fd_; }

    // Hands every pending event to `onEvent(const inotify_event&)`, in the kernel's order,
    // until the instance is empty. IN_Q_OVERFLOW arrives as an event like any other.
    template <class OnEvent>
    void drain(OnEvent&& onEvent) {
        if (fd_ < 0 || !mayHaveEvents()) return;
        readAll(&onEvent, [](void* f, const inotify_event& e) { (*static_cast<OnEvent*>(f))(e); });
    }

    // How many times drain() read the instance (each read() call counts): a measure of how
    // often the ring spared it, for tests and benchmarks.
    uint64_t reads() const { return reads_; }
    // True when the ring answers for the calling thread: drain() makes no system call while
    // nothing is pending.
    bool quietWhenIdle() const;

private:
    bool mayHaveEvents();
    void readAll(void* context, void (*each)(void*, const inotify_event&));

    int fd_ = -1;
    uint64_t reads_ = 0;
    std::unique_ptr<ReadinessRing> ring_;
};

}  // namespace notify
