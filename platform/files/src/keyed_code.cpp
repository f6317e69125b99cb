#include "files/keyed_code.hpp"

#include <bit>
#include <cstring>

namespace files {
namespace {

// Eight bytes as a little-endian number, as SipHash reads its key and message on every machine.
std::uint64_t littleEndian(const void* bytes) noexcept {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

std::array<std::uint64_t, 2> halfKey(const std::byte* sixteen) noexcept {
    return {littleEndian(sixteen), littleEndian(sixteen + 8)};
}

// Each derived key takes one word from each half of the secret, so that it holds all of it.
std::array<std::uint64_t, 2> derivedKey(const std::array<std::byte, CodeKey::kBytes>& secret, std::string_view purpose) noexcept {
    return {sipHash24(halfKey(secret.data()), purpose), sipHash24(halfKey(secret.data() + 16), purpose)};
}

}  // namespace

std::uint64_t sipHash24(const std::array<std::uint64_t, 2>& key, std::string_view bytes) noexcept {
    std::uint64_t v0 = key[0] ^ 0x736f6d6570736575ULL;
    std::uint64_t v1 = key[1] ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = key[0] ^ 0x6c7967656e657261ULL;
    std::uint64_t v3 = key[1] ^ 0x7465646279746573ULL;
    const auto round = [&] {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    };
    const std::size_t whole = bytes.size() - bytes.size() % 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        const std::uint64_t word = littleEndian(bytes.data() + at);
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
    // The last word: the bytes left over, and the length's low byte on top.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size()) << 56;
    for (std::size_t i = 0; i < bytes.size() % 8; ++i) {
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[whole + i])) << (8 * i);
    }
    v3 ^= last;
    round();
    round();
    v0 ^= last;
    v2 ^= 0xff;
    round();
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
}

CodeKey::CodeKey(const std::array<std::byte, kBytes>& secret) noexcept
    : secret_(secret), contents_(derivedKey(secret, "content codes")), names_(derivedKey(secret, "name tags")) {}

std::uint64_t CodeKey::code(std::string_view contents) const noexcept { return sipHash24(contents_, contents); }

std::uint64_t CodeKey::tag(std::string_view name) const noexcept { return sipHash24(names_, name); }

}  // namespace files
