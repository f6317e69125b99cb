#include "contactstore/random_bytes.hpp"

#include <sys/mman.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "contactstore/errors.hpp"

namespace contactstore {
namespace {

void fillFromKernel(std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(buffer + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            failIo("Could not read random bytes for a new UID from", "getrandom", errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

// One page (or the start of a larger one): a forked child finds it all zero, so `available` says there is nothing to hand out.
struct Block {
    std::size_t available;  // unread bytes, at the end of `bytes`
    std::uint8_t bytes[4096 - sizeof(std::size_t)];
};
static_assert(sizeof(Block) == 4096);

// The block, or null where the kernel cannot wipe it on fork (or no page could be had).
Block* makeBlock() {
    void* page = ::mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    if (::madvise(page, sizeof(Block), MADV_WIPEONFORK) != 0) {
        ::munmap(page, sizeof(Block));
        return nullptr;
    }
    return static_cast<Block*>(page);  // kept for the life of the process
}

}  // namespace

void randomBytes(std::uint8_t* out, std::size_t size) {
    static std::mutex mutex;
    static Block* const block = makeBlock();
    if (!block || size > kMaxRandomRequest) {
        fillFromKernel(out, size);
        return;
    }
    std::lock_guard lock(mutex);
    if (block->available < size) {
        fillFromKernel(block->bytes, sizeof(block->bytes));
        block->available = sizeof(block->bytes);
    }
    std::uint8_t* const next = block->bytes + sizeof(block->bytes) - block->available;
    std::memcpy(out, next, size);
    std::memset(next, 0, size);  // handed out once only, and not left behind
    block->available -= size;
}

}  // namespace contactstore
