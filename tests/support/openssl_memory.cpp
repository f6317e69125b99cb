// OpenSSL's memory in test processes: small blocks it frees are kept for its next request of
// the same size instead of going back to the sanitizer's allocator.
//
// Every workspace a test makes or opens hashes its password with 100,000 rounds of HMAC, and
// OpenSSL allocates and frees a few small blocks in every round. Under AddressSanitizer each of
// those costs a stack trace, a pass through the quarantine and a fill: a hash took 0.35 s of
// processor time instead of 0.04 s, most of the time of the tests that make workspaces. The
// hash itself, its rounds and its result are untouched; the shipped program never links this.
//
// The faults of our code around OpenSSL are still caught: every block is still the sanitizer's
// own allocation, its red zone right after the bytes OpenSSL asked for (an overflow); a block
// never freed is reported as a leak (a kept block is zeroed, so no stale pointer in it keeps
// another block from being reported); a kept block is poisoned until it is handed out again (a
// use after free); a block freed twice aborts with the stack. Installed before OpenSSL's first
// allocation (a static initialiser of every test executable); when OpenSSL has already
// allocated, it keeps its own allocator.

#include <openssl/crypto.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kLargestKept = 512;  // bytes; larger blocks go straight back
constexpr std::size_t kKeptPerSize = 64;

// Before every block OpenSSL gets: its size and whether it is in use.
struct alignas(16) Header {
    std::size_t size;
    std::size_t state;
};
constexpr std::size_t kInUse = 0x75736564;
constexpr std::size_t kKept = 0x6b657074;

struct Kept {
    Header* blocks[kKeptPerSize];
    std::size_t count;
};
Kept kept[kLargestKept + 1];
std::mutex keptLock;  // OpenSSL may allocate on any thread

void* take(std::size_t size, const char*, int) {
    if (size <= kLargestKept) {
        const std::lock_guard<std::mutex> hold(keptLock);
        Kept& same = kept[size];
        if (same.count > 0) {
            Header* header = same.blocks[--same.count];
            same.blocks[same.count] = nullptr;  // no longer reachable from here: a leak shows
            ASAN_UNPOISON_MEMORY_REGION(header + 1, size);
            header->state = kInUse;
            return header + 1;
        }
    }
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header) return nullptr;
    header->size = size;
    header->state = kInUse;
    return header + 1;
}

void give(void* block, const char*, int) {
    if (!block) return;
    Header* header = static_cast<Header*>(block) - 1;
    if (header->state != kInUse) {
        std::fprintf(stderr, "OpenSSL freed a block that is not in use (freed twice?): %p\n", block);
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_print_stack_trace();
#endif
        std::abort();
    }
    header->state = kKept;
    if (header->size <= kLargestKept) {
        const std::lock_guard<std::mutex> hold(keptLock);
        Kept& same = kept[header->size];
        if (same.count < kKeptPerSize) {
            std::memset(block, 0, header->size);
            ASAN_POISON_MEMORY_REGION(block, header->size);
            same.blocks[same.count++] = header;
            return;
        }
    }
    std::free(header);
}

void* resize(void* block, std::size_t size, const char* file, int line) {
    if (!block) return take(size, file, line);
    if (size == 0) {
        give(block, file, line);
        return nullptr;
    }
    void* grown = take(size, file, line);
    if (!grown) return nullptr;
    const std::size_t had = (static_cast<Header*>(block) - 1)->size;
    std::memcpy(grown, block, had < size ? had : size);
    give(block, file, line);
    return grown;
}

[[maybe_unused]] const bool installed = CRYPTO_set_mem_functions(take, resize, give) == 1;

}  // namespace
