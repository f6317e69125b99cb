#pragma once
// The arithmetic of the transfer's row numbers, row counts and card positions: 32-bit signed
// integers (the runtime's Long), so a company file of any realistic size is numbered. A value
// outside the Long range raises 6 "Overflow", so a count that no longer fits ends in that
// phase's failure path instead of wrapping.

#include <cstdint>
#include <limits>

#include "vb/error.hpp"

namespace transfer {

inline std::int32_t toLong(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        vb::raise(vb::err::Overflow, "Tessaline");
    return static_cast<std::int32_t>(value);
}

// a + b in 32-bit arithmetic.
inline std::int32_t addLong(std::int32_t a, std::int32_t b) { return toLong(static_cast<std::int64_t>(a) + b); }

// N ÷ (M + 1) × 100 as the progress bar takes it: M + 1 in 32-bit arithmetic, the quotient
// in double precision, stored single precision.
inline float progressPercent(std::int32_t position, std::int32_t count) {
    const std::int32_t divisor = addLong(count, 1);
    return static_cast<float>(static_cast<double>(position) / divisor * 100.0);
}

}  // namespace transfer
