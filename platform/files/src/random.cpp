#include "files/random.hpp"

#include <cerrno>

#include "files/io_error.hpp"
#include "files/system_calls.hpp"

namespace files {

void randomBytes(std::span<std::byte> out) {
    while (!out.empty()) {
        // getrandom gives at most 32 MiB a call, and may give less when a signal interrupts it.
        const ssize_t n = sys().getrandom(out.data(), out.size(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("Could not draw random bytes from the system", errno);
        }
        out = out.subspan(static_cast<std::size_t>(n));
    }
}

}  // namespace files
