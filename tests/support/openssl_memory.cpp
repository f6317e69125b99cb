// OpenSSL's memory in test processes under AddressSanitizer: small blocks it frees wait in a
// first-in, first-out quarantine of our own and are handed out again for its later requests of
// the same size, instead of going back to the sanitizer's allocator at once.
//
// Every workspace a test makes or opens hashes its password with 100,000 rounds of HMAC, and
// OpenSSL allocates and frees four blocks of 112 bytes in every round. Under AddressSanitizer
// each of those costs a stack trace, a pass through the sanitizer's quarantine and a fill: a hash
// took 0.12 s of processor time instead of 0.04 s on an idle machine (0.2 to 0.35 s on a busy
// one), most of the time of the tests that make workspaces. The hash itself, its rounds and its
// result are untouched; the shipped program never links this.
//
// What the sanitizer catches in OpenSSL's blocks is kept (tests/support/openssl_memory_test.cpp
// shows each):
// - Every block is the sanitizer's own allocation of exactly the size OpenSSL asked for, with
//   nothing of ours in it: a write just before or just after it lands in the sanitizer's red
//   zone (heap-buffer-overflow).
// - A freed block is poisoned while it waits, and waits until kReuseAfter later blocks of its
//   size were freed (256 rounds of HMAC): a use after free reads poisoned memory
//   (use-after-poison). The sanitizer's own quarantine keeps a block this small far longer; a use
//   later than that goes unseen here.
// - Freeing a waiting block again hands it to the sanitizer freed, then frees it once more: the
//   sanitizer's own double-free report, whose stack is the second free's (the first free's stack
//   is not recorded; recording it is the cost this file exists to avoid).
// - A block never freed is a leak: a waiting block is zeroed, so no stale pointer in it keeps
//   another block reachable.
// Installed before OpenSSL's first allocation (a static initialiser of every test executable);
// when OpenSSL has already allocated, it keeps its own allocator. Without AddressSanitizer there
// is nothing to save and OpenSSL keeps its own allocator.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)

#include <openssl/crypto.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

// The sanitizer's allocator interface (its header is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* block);
extern "C" int __sanitizer_get_ownership(const volatile void* block);

namespace {

constexpr std::size_t kLargestKept = 512;  // bytes; larger blocks go straight back
// A freed block is handed out again only once this many blocks of its size were freed after it.
constexpr std::size_t kReuseAfter = 1024;
// Room beyond that for blocks of one size in use at once while the queue refills; a power of
// two, so that a place in the ring is a mask away.
constexpr std::size_t kQueueRoom = 2 * kReuseAfter;
static_assert((kQueueRoom & (kQueueRoom - 1)) == 0);
// All waiting blocks together: beyond this, freed blocks go straight back to the sanitizer.
constexpr std::size_t kMostBytesWaiting = 16u << 20;

// The freed blocks of one size, oldest first, in a ring.
struct Queue {
    void* blocks[kQueueRoom];
    std::size_t first;
    std::size_t count;
};
// A size's queue is made when a block of that size is first freed (OpenSSL uses a few sizes).
Queue* queues[kLargestKept + 1];
std::size_t bytesWaiting;
std::mutex queuesLock;  // OpenSSL may allocate on any thread

void* popOldest(Queue& queue) {
    void* block = queue.blocks[queue.first];
    queue.blocks[queue.first] = nullptr;  // no longer reachable from here: a leak shows
    queue.first = (queue.first + 1) & (kQueueRoom - 1);
    --queue.count;
    return block;
}

void push(Queue& queue, void* block) {
    queue.blocks[(queue.first + queue.count) & (kQueueRoom - 1)] = block;
    ++queue.count;
}

// Takes block out of the queue wherever it waits; false when it does not wait there.
bool withdraw(Queue& queue, void* block) {
    for (std::size_t i = 0; i < queue.count; ++i) {
        if (queue.blocks[(queue.first + i) & (kQueueRoom - 1)] != block) continue;
        for (std::size_t j = i; j + 1 < queue.count; ++j)
            queue.blocks[(queue.first + j) & (kQueueRoom - 1)] = queue.blocks[(queue.first + j + 1) & (kQueueRoom - 1)];
        --queue.count;
        queue.blocks[(queue.first + queue.count) & (kQueueRoom - 1)] = nullptr;
        return true;
    }
    return false;
}

void* take(std::size_t size, const char*, int) {
    if (size > 0 && size <= kLargestKept) {
        const std::lock_guard<std::mutex> hold(queuesLock);
        Queue* same = queues[size];
        if (same && same->count > kReuseAfter) {
            void* block = popOldest(*same);
            bytesWaiting -= size;
            ASAN_UNPOISON_MEMORY_REGION(block, size);
            return block;
        }
    }
    return std::malloc(size);
}

// A block freed again while it waits: the sanitizer is given it freed and asked to free it once
// more, so that it reports the double free as its own. Returns without a report when the block
// does not wait here (the sanitizer then judges the free itself).
void reportIfWaiting(void* block) {
    if (!__sanitizer_get_ownership(block)) return;
    const std::size_t size = __sanitizer_get_allocated_size(block);
    if (size == 0 || size > kLargestKept) return;
    {
        const std::lock_guard<std::mutex> hold(queuesLock);
        if (!queues[size] || !withdraw(*queues[size], block)) return;
        bytesWaiting -= size;
    }
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    std::free(block);
}

void give(void* block, const char*, int) {
    if (!block) return;
    // A block in use is addressable from its first byte; a waiting one is poisoned, as is one the
    // sanitizer has freed and an empty one.
    if (__asan_address_is_poisoned(block)) {
        reportIfWaiting(block);
        std::free(block);
        return;
    }
    const std::size_t size = __sanitizer_get_allocated_size(block);
    if (size <= kLargestKept) {
        std::memset(block, 0, size);
        const std::lock_guard<std::mutex> hold(queuesLock);
        Queue*& same = queues[size];
        if (!same) same = static_cast<Queue*>(std::calloc(1, sizeof(Queue)));
        if (same && same->count < kQueueRoom && bytesWaiting + size <= kMostBytesWaiting) {
            ASAN_POISON_MEMORY_REGION(block, size);
            push(*same, block);
            bytesWaiting += size;
            return;
        }
    }
    std::free(block);
}

void* resize(void* block, std::size_t size, const char* file, int line) {
    if (!block) return take(size, file, line);
    if (size == 0) {
        give(block, file, line);
        return nullptr;
    }
    void* grown = take(size, file, line);
    if (!grown) return nullptr;
    const std::size_t had = __sanitizer_get_allocated_size(block);
    std::memcpy(grown, block, had < size ? had : size);
    give(block, file, line);
    return grown;
}

[[maybe_unused]] const bool installed = CRYPTO_set_mem_functions(take, resize, give) == 1;

}  // namespace

#endif
