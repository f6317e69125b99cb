/*
 * Takes a shared or exclusive flock lock on a descriptor, retrying after signal interruptions;
 * returns 0 or the failing errno.
 */
#include "files/lock.hpp"

#include <sys/file.h>

#include <cerrno>

#include "files/system_calls.hpp"

namespace files {

int lockFile(int fd, LockMode mode, LockWait wait) {
    const int operation = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | (wait == LockWait::No ? LOCK_NB : 0);
    while (sys().flock(fd, operation) != 0) {
        // Without waiting, a lock held elsewhere ends here with EWOULDBLOCK.
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace files
