#pragma once
// A small pseudo-random generator whose sequence depends only on its seed, on every platform
// and standard library (std distributions differ between implementations, so none is used).

#include <cstdint>
#include <iterator>

namespace companyfile {

class Prng {
public:
    explicit Prng(std::uint64_t seed);

    std::uint64_t next();
    // Uniform in [0, bound); bound must be > 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [low, high], both inclusive.
    std::int64_t between(std::int64_t low, std::int64_t high);
    // True with the given chance in percent (0..100).
    bool percent(unsigned chance);

    // One of `items` (an array or a span), uniformly.
    template <typename Items>
    const auto& pick(const Items& items) { return items[static_cast<std::size_t>(below(std::size(items)))]; }

private:
    std::uint64_t state_[4];
};

} // namespace companyfile
