// libFuzzer's entry point for one target: the target's fuzz::run on each input.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
