#include "seam/single_instance.hpp"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

#include "seam/installed_handler.hpp"

namespace seam {

namespace {
// The lock files this process holds, by path, each with the descriptor that holds the lock.
// Deliberately never closed: closing would drop the lock while the program still runs.
std::map<std::string, int>& heldLocks() {
    static auto* held = new std::map<std::string, int>;
    return *held;
}
}  // namespace

bool AnotherInstanceRunning() {
    if (InstanceCheckHandler h = installedHandler<InstanceCheckHandler>()) return h();
    return false;
}

InstanceCheckHandler setInstanceCheckHandler(InstanceCheckHandler h) { return installHandler(std::move(h)); }

bool lockHeldElsewhere(const std::string& lockFile) {
    if (heldLocks().count(lockFile)) return false;
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        heldLocks()[lockFile] = fd;
        return false;
    }
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

std::string instanceLockPath(const std::string& programFolder) { return programFolder + "/" + kInstanceLockName; }

}  // namespace seam
