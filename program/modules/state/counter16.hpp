#pragma once
// A transfer counter: a 16-bit signed integer that refuses to leave its range. Counting past
// 32767, or assigning a count outside -32768..32767 (the deck's card count is a Long), raises
// 6 "Overflow" (source "Tessaline", the runtime's source inside the program) and leaves the
// counter as it was, so a transfer of more than 32767 cards ends in an error instead of
// showing a wrapped count.

#include <cstdint>
#include <limits>

#include "vb/error.hpp"

namespace globals {

class Counter16 {
public:
    constexpr Counter16() = default;

    Counter16& operator=(std::int32_t count) {
        if (count < std::numeric_limits<std::int16_t>::min() || count > std::numeric_limits<std::int16_t>::max())
            vb::raise(vb::err::Overflow, kOverflowSource);
        value_ = static_cast<std::int16_t>(count);
        return *this;
    }
    // Adds one (Counter = Counter + 1).
    Counter16& operator++() { return *this = static_cast<std::int32_t>(value_) + 1; }

    constexpr operator std::int16_t() const noexcept { return value_; }
    constexpr std::int16_t value() const noexcept { return value_; }

private:
    static constexpr const char* kOverflowSource = "Tessaline";
    std::int16_t value_ = 0;
};

}  // namespace globals
