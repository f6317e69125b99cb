/*
 * Fills the whole buffer from getrandom, looping because one call may return fewer bytes than
 * asked.
 */
#include "contactstore/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>

#include "contactstore/errors.hpp"

namespace contactstore {

void randomBytes(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n < 0) {
            // An interrupted call is retried; any other error fails through failIo.
            if (errno == EINTR) continue;
            failIo("Could not read random bytes for a new UID from", "getrandom", errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace contactstore
