#pragma once
// Codes that only the holder of a secret key can make. They mark what this user's program wrote (temporary.hpp), so
// that what another program or user puts in a shared folder under a look-alike name is never taken for its own.
//
// The function is SipHash-2-4, a keyed function made for short inputs with 64-bit results, as a code here is. It costs
// about 2,700 instructions for a contact card of 600 bytes, where HMAC-SHA-256 with its key's pads computed once costs
// about 21,000 (SHA-256 in software: some 1,900 instructions a 64-byte block), and a code is made for every contact
// written. Its two 128-bit keys are drawn from the 32-byte secret, one for the codes of contents and one for the tags
// of names, so that no code of one kind ever stands for the other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace files {

class CodeKey {
public:
    static constexpr std::size_t kBytes = 32;
    explicit CodeKey(const std::array<std::byte, kBytes>& secret) noexcept;

    // The code of a file's contents.
    std::uint64_t code(std::string_view contents) const noexcept;
    // The tag of a name the writer spells (or of any other text that is not a file's contents).
    std::uint64_t tag(std::string_view name) const noexcept;

    // The secret itself, for the records a key is kept in (temporary_key.hpp).
    const std::array<std::byte, kBytes>& secret() const noexcept { return secret_; }
    // One key, however often it was read: the same secret.
    bool operator==(const CodeKey& other) const noexcept { return secret_ == other.secret_; }

private:
    std::array<std::byte, kBytes> secret_;
    std::array<std::uint64_t, 2> contents_;  // SipHash keys
    std::array<std::uint64_t, 2> names_;
};

// SipHash-2-4 of `bytes` under the 128-bit key `key` (its two halves, each read as a little-endian number): the
// function behind CodeKey, equal to its reference and to OpenSSL's.
std::uint64_t sipHash24(const std::array<std::uint64_t, 2>& key, std::string_view bytes) noexcept;

}  // namespace files
