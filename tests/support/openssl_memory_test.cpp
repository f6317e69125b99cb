// OpenSSL's blocks in a test process (openssl_memory.cpp) are quarantined and reused for speed:
// each fault of our code around OpenSSL that AddressSanitizer catches in them is still reported
// by AddressSanitizer, in a child process that is expected to die of it.

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSize = 112;   // the blocks of every HMAC round: kept in the quarantine
constexpr std::size_t kLarge = 4096;  // given straight back to the sanitizer
// Blocks of one size freed, more than the quarantine keeps: those after come from it again.
constexpr int kMoreThanKept = 5000;

// Many blocks of the same size requested and freed, as the hash rounds between a free and a
// late use of the freed block would.
void churn(std::size_t size, int times) {
    for (int i = 0; i < times; ++i) OPENSSL_free(OPENSSL_malloc(size));
}

// New blocks of one size, in use while a fault is committed: memory handed out again at once
// would be one of them, and a fault in it would go unseen.
class NewBlocks {
public:
    NewBlocks(std::size_t size, int count) {
        for (int i = 0; i < count; ++i) blocks_.push_back(OPENSSL_malloc(size));
    }
    ~NewBlocks() {
        for (void* block : blocks_) OPENSSL_free(block);
    }
    NewBlocks(const NewBlocks&) = delete;
    NewBlocks& operator=(const NewBlocks&) = delete;

private:
    std::vector<void*> blocks_;
};

unsigned char readByte(const void* block, std::ptrdiff_t at) {
    return static_cast<const volatile unsigned char*>(block)[at];
}

void writeByte(void* block, std::ptrdiff_t at) {
    static_cast<volatile unsigned char*>(block)[at] = 0x5a;
}

struct Fault {
    const char* name;
    std::function<void()> commit;
    const char* report;  // what AddressSanitizer's report says
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

const char* const kUseAfterFree = "AddressSanitizer: (heap-use-after-free|use-after-poison)";
const char* const kDoubleFree = "AddressSanitizer: attempting double-free";
const char* const kOverflow = "AddressSanitizer: heap-buffer-overflow";

const Fault kFaults[] = {
    {"a read of a block just freed",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         readByte(block, 0);
     },
     kUseAfterFree},
    {"a write into a block freed while 100 others of its size came and went",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         churn(kSize, 100);
         writeByte(block, kSize - 1);
     },
     kUseAfterFree},
    {"a write into a freed block while 100 new blocks of its size are in use",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         const NewBlocks others(kSize, 100);
         writeByte(block, 0);
     },
     kUseAfterFree},
    {"a read of a large block just freed",
     [] {
         void* block = OPENSSL_malloc(kLarge);
         OPENSSL_free(block);
         readByte(block, 8);
     },
     kUseAfterFree},
    {"a block grown after it was freed",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         OPENSSL_free(OPENSSL_realloc(block, 2 * kSize));
     },
     "AddressSanitizer: (heap-use-after-free|use-after-poison|attempting double-free)"},
    {"a block freed twice in a row",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         OPENSSL_free(block);
     },
     kDoubleFree},
    {"a block freed again after 100 others of its size came and went",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         churn(kSize, 100);
         OPENSSL_free(block);
     },
     kDoubleFree},
    {"a block freed again while 100 new blocks of its size are in use",
     [] {
         void* block = OPENSSL_malloc(kSize);
         OPENSSL_free(block);
         const NewBlocks others(kSize, 100);
         OPENSSL_free(block);
     },
     kDoubleFree},
    {"a large block freed twice",
     [] {
         void* block = OPENSSL_malloc(kLarge);
         OPENSSL_free(block);
         OPENSSL_free(block);
     },
     kDoubleFree},
    {"a write just before a block",
     [] {
         void* block = OPENSSL_malloc(kSize);
         writeByte(block, -1);
         OPENSSL_free(block);
     },
     kOverflow},
    {"a write just before a block handed out again",
     [] {
         churn(kSize, kMoreThanKept);
         void* block = OPENSSL_malloc(kSize);
         writeByte(block, -1);
         OPENSSL_free(block);
     },
     kOverflow},
    {"a write just after a block handed out again",
     [] {
         churn(kSize, kMoreThanKept);
         void* block = OPENSSL_malloc(kSize);
         writeByte(block, kSize);
         OPENSSL_free(block);
     },
     kOverflow},
};

class OpenSslMemoryFault : public testing::TestWithParam<Fault> {};

TEST_P(OpenSslMemoryFault, IsReportedByAddressSanitizer) {
    EXPECT_DEATH(GetParam().commit(), GetParam().report) << GetParam().name;
}

std::string faultName(const testing::TestParamInfo<Fault>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.name; *c; ++c) {
        if (*c == ' ') {
            upper = true;
        } else if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, OpenSslMemoryFault, testing::ValuesIn(kFaults), faultName);

// Without the quarantine installed, the faults above would be reported by the sanitizer's own
// allocator and prove nothing about it.
TEST(OpenSslMemory, TheTestProcessRunsOpenSslOnTheQuarantine) {
    CRYPTO_malloc_fn allocate = nullptr;
    CRYPTO_realloc_fn reallocate = nullptr;
    CRYPTO_free_fn release = nullptr;
    CRYPTO_get_mem_functions(&allocate, &reallocate, &release);
    EXPECT_NE(reinterpret_cast<void*>(allocate), reinterpret_cast<void*>(&CRYPTO_malloc));
    EXPECT_NE(reinterpret_cast<void*>(release), reinterpret_cast<void*>(&CRYPTO_free));
}

}  // namespace
