#pragma once
// A transfer counter: a 32-bit signed integer (the runtime's Long; a company file holds far more
// cards than a 16-bit count numbers) that refuses to leave its range: counting past 2147483647, or
// assigning a count outside it, raises 6 "Overflow" (source "Tessaline", the runtime's source
// inside the program) and leaves the counter as it was, instead of showing a wrapped count.

#include <cstdint>
#include <limits>

#include "vb/error.hpp"

namespace globals {

class TransferCounter {
public:
    TransferCounter& operator=(std::int64_t count) {
        if (count < std::numeric_limits<std::int32_t>::min() || count > std::numeric_limits<std::int32_t>::max())
            vb::raise(vb::err::Overflow, kOverflowSource);
        value_ = static_cast<std::int32_t>(count);
        return *this;
    }
    // Adds one (Counter = Counter + 1).
    TransferCounter& operator++() { return *this = static_cast<std::int64_t>(value_) + 1; }

    constexpr operator std::int32_t() const noexcept { return value_; }
    constexpr std::int32_t value() const noexcept { return value_; }

private:
    static constexpr const char* kOverflowSource = "Tessaline";
    std::int32_t value_ = 0;
};

}  // namespace globals
