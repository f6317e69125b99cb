#pragma once
// Random bytes from the kernel for new UIDs, drawn a block at a time: one getrandom call
// serves hundreds of UIDs instead of one each.
//
// The block is held in a page the kernel wipes in a forked child (MADV_WIPEONFORK), so a child
// never hands out the bytes its parent hands out too: each process draws its own. Where the
// kernel cannot wipe on fork, nothing is held and every request goes to the kernel. Bytes are
// erased from the block as they are handed out.

#include <cstddef>
#include <cstdint>

namespace contactstore {

// Fills `out` with `size` random bytes; thread-safe. Requests over kMaxRandomRequest bytes go
// to the kernel directly. Raises err::FileAccess when the kernel's random source fails.
void randomBytes(std::uint8_t* out, std::size_t size);
inline constexpr std::size_t kMaxRandomRequest = 64;

}  // namespace contactstore
