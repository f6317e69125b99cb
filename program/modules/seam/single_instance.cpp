#include "seam/single_instance.hpp"

#include <cerrno>
#include <fcntl.h>
#include <map>

#include "files/lock.hpp"
#include "files/open.hpp"
#include "seam/installed_handler.hpp"

namespace seam {

namespace {
// The lock files this process holds, by path, each with the descriptor that holds the lock.
// Deliberately never closed: closing would drop the lock while the program still runs.
std::map<std::string, files::UniqueFd>& heldLocks() {
    static auto* held = new std::map<std::string, files::UniqueFd>;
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
    files::UniqueFd fd = files::openRegular(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    if (!fd) return false;
    const int error = files::lockFile(fd.get(), files::LockMode::Exclusive, files::LockWait::No);
    if (error == 0) heldLocks()[lockFile] = std::move(fd);
    return error == EWOULDBLOCK;
}

std::string instanceLockPath(const std::string& programFolder) { return programFolder + "/" + kInstanceLockName; }

}  // namespace seam
