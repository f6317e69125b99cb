#pragma once
// ReadinessRing: an io_uring ring holding one multishot poll for POLLIN on a descriptor. The
// kernel posts a completion each time the descriptor is woken as readable; the completion is
// written by the arming thread's own way back from the kernel (io_uring task work with the
// signal notification), so that thread sees it in memory before any system call of its
// returns, and within microseconds otherwise.

#include <cstdint>
#include <memory>

struct io_uring;

namespace notify {

class ReadinessRing {
public:
    // A ring polling `fd`, armed by the calling thread; null when none can be had.
    static std::unique_ptr<ReadinessRing> arm(int fd);
    ~ReadinessRing();
    ReadinessRing(const ReadinessRing&) = delete;
    ReadinessRing& operator=(const ReadinessRing&) = delete;

    // True when the ring's answers hold for the calling thread: it armed the ring, the ring
    // still polls, and the process is the one that armed it (not a child of fork()).
    bool answersHere() const;

    // Takes every completion posted since the last call: true when there was one (the
    // descriptor may be readable), false when none (it was not woken since). Only for the
    // thread answersHere() accepts. When the poll ended (an error, lost completions), it is
    // armed again; where that fails the ring stops answering.
    bool woken();

private:
    explicit ReadinessRing(int fd);
    bool submitPoll();

    int fd_;
    std::unique_ptr<io_uring> ring_;
    uint64_t thread_ = 0;
    uint64_t forkGeneration_ = 0;
    bool initialized_ = false;  // the kernel made the ring: it is to be let go
    bool polling_ = false;      // a poll is armed
};

}  // namespace notify
