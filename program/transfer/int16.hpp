#pragma once
// The 16-bit signed arithmetic of the transfer's row numbers, row counts and card positions.
// A value outside -32768..32767 raises 6 "Overflow", so a source of more rows than a phase can
// number ends in that phase's failure path instead of wrapping.

#include <cstdint>
#include <limits>

#include "vb/error.hpp"

namespace transfer {

inline std::int16_t toInteger16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        vb::raise(vb::err::Overflow, "Tessaline");
    return static_cast<std::int16_t>(value);
}

// a + b in 16-bit arithmetic.
inline std::int16_t add16(std::int16_t a, std::int16_t b) {
    return toInteger16(static_cast<std::int64_t>(a) + b);
}

// N ÷ (M + 1) × 100 as the progress bar takes it: M + 1 in 16-bit arithmetic, the quotient
// in double precision, stored single precision.
inline float progressPercent(std::int16_t position, std::int16_t count) {
    const std::int16_t divisor = add16(count, 1);
    return static_cast<float>(static_cast<double>(position) / divisor * 100.0);
}

}  // namespace transfer
