#pragma once
// Codes that only the holder of a secret key can make: HMAC-SHA-256 under the key, cut to 64
// bits. They mark what this user's program wrote (temporary.hpp), so that what another program,
// or another user, puts in a shared folder under a look-alike name is never taken for its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace files {

class CodeKey {
public:
    static constexpr std::size_t kBytes = 32;
    explicit CodeKey(const std::array<std::byte, kBytes>& bytes) : bytes_(bytes) {}

    // The code of `bytes` under this key.
    std::uint64_t code(std::string_view bytes) const noexcept;

private:
    std::array<std::byte, kBytes> bytes_;
};

}  // namespace files
