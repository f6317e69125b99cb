/*
 * Implements a seeded pseudo-random generator: the constructor fills the four state words from
 * successive splitmix64 outputs of the seed, next() steps the xoshiro256** recurrence, and below,
 * between and percent narrow next() to ranges, so one seed always replays the same sequence.
 */
#include "companyfile/prng.hpp"

namespace companyfile {
namespace {

std::uint64_t splitmix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

Prng::Prng(std::uint64_t seed)
{
    for (auto& word : state_)
        word = splitmix64(seed);
}

// xoshiro256**
std::uint64_t Prng::next()
{
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

std::uint64_t Prng::below(std::uint64_t bound)
{
    // Rejection sampling keeps the result unbiased for any bound.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value;
    do
        value = next();
    while (value >= limit);
    // Since limit is a multiple of bound, every residue is equally likely; for bound 100,
    // UINT64_MAX % 100 is 15, so only the top 16 values are redrawn.
    return value % bound;
}

std::int64_t Prng::between(std::int64_t low, std::int64_t high)
{
    // Requires low <= high; between(2, 8) gives span 7, so below(7) yields 0 to 6 and the result 2
    // to 8.
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(below(span));
}

bool Prng::percent(unsigned chance) { return below(100) < chance; }

} // namespace companyfile
