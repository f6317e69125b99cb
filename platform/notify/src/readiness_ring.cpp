#include "readiness_ring.hpp"

#include <liburing.h>
#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <mutex>

namespace notify {
namespace {

// Threads are told apart by a number given once and never given again: the address of a
// thread-local object may be handed to a later thread.
std::atomic<uint64_t> nextThread{1};
uint64_t thisThread() {
    thread_local const uint64_t id = nextThread.fetch_add(1, std::memory_order_relaxed);
    return id;
}

// A child of fork() shares the parent's ring (its memory and its polls), but the kernel
// reports to the parent: the child must not believe it.
std::atomic<uint64_t> forkGeneration{0};
void countFork() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

constexpr unsigned kEntries = 4;     // one poll, and room to arm it again
constexpr unsigned kCompletions = 64;  // wake-ups between two calls; more overflow into the kernel

}  // namespace

std::unique_ptr<ReadinessRing> ReadinessRing::arm(int fd) {
    static std::once_flag atFork;
    std::call_once(atFork, [] { ::pthread_atfork(nullptr, nullptr, countFork); });
    std::unique_ptr<ReadinessRing> ring(new ReadinessRing(fd));
    io_uring_params params{};
    params.flags = IORING_SETUP_CQSIZE;
    params.cq_entries = kCompletions;
    if (io_uring_queue_init_params(kEntries, ring->ring_.get(), &params) != 0) return nullptr;
    ring->initialized_ = true;
    if (!(params.features & IORING_FEAT_NODROP) || !ring->submitPoll()) return nullptr;
    return ring;
}

ReadinessRing::ReadinessRing(int fd)
    : fd_(fd), ring_(std::make_unique<io_uring>()), thread_(thisThread()),
      forkGeneration_(forkGeneration.load(std::memory_order_relaxed)) {}

ReadinessRing::~ReadinessRing() {
    // In a child of fork() the mapping and the descriptor are the child's own copies: letting
    // them go leaves the parent's ring as it is.
    if (initialized_) io_uring_queue_exit(ring_.get());
}

bool ReadinessRing::submitPoll() {
    io_uring_sqe* sqe = io_uring_get_sqe(ring_.get());
    if (!sqe) return polling_ = false;
    io_uring_prep_poll_multishot(sqe, fd_, POLLIN);
    return polling_ = io_uring_submit(ring_.get()) == 1;
}

bool ReadinessRing::answersHere() const {
    return polling_ && thread_ == thisThread() && forkGeneration_ == forkGeneration.load(std::memory_order_relaxed);
}

bool ReadinessRing::woken() {
    bool any = false;
    bool ended = false;
    // Completions the ring had no room for wait in the kernel; fetching them takes a call.
    if (io_uring_cq_has_overflow(ring_.get())) {
        any = true;
        io_uring_get_events(ring_.get());
    }
    io_uring_cqe* cqe = nullptr;
    while (io_uring_peek_cqe(ring_.get(), &cqe) == 0 && cqe) {
        any = true;
        if (!(cqe->flags & IORING_CQE_F_MORE)) ended = true;
        io_uring_cqe_seen(ring_.get(), cqe);
    }
    if (ended) submitPoll();
    return any;
}

}  // namespace notify
