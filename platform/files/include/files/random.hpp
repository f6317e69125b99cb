#pragma once
// Random bytes from the kernel's generator, fit for secrets (salts, keys) as for names.

#include <cstddef>
#include <span>

namespace files {

// Fills `out`. Throws IoError when the system cannot give them.
void randomBytes(std::span<std::byte> out);

// A value of `T` (trivially copyable) made of random bytes.
template <typename T>
T randomValue() {
    T value{};
    randomBytes(std::as_writable_bytes(std::span<T, 1>(&value, 1)));
    return value;
}

}  // namespace files
