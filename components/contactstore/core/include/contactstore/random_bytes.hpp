#pragma once
// Random bytes from the kernel for new UIDs: one getrandom call per request, so nothing drawn is
// held in the process between requests.

#include <cstddef>
#include <cstdint>

namespace contactstore {

// Fills `out` with `size` random bytes. Raises err::FileAccess when the kernel's random source
// fails.
void randomBytes(std::uint8_t* out, std::size_t size);

}  // namespace contactstore
