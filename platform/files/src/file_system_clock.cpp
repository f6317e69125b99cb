/*
 * Reads the file system's own clock and keeps, for each held file system, its device, kind and
 * what it cannot tell. A HeldFileSystem registers itself when made and removes itself when it
 * goes. Lookups by device answer with the latest one registered. The time now is the change time a
 * touch leaves on a held descriptor, else that of a new unnamed file in the directory. When
 * neither works, the device is noted as unable to tell the time.
 */
#include "files/file_system_clock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "files/file_stamp.hpp"
#include "files/system_calls.hpp"
#include "files/unique_fd.hpp"
#include "unnamed_file.hpp"

namespace files {
namespace {

// The program's one thread makes and asks them (docs/DEVELOPING.md, "Threads").
std::vector<HeldFileSystem*> held;

dev_t deviceOf(int fd) noexcept {
    struct stat st {};
    // A device of 0 stands for one that could not be asked.
    return sys().fstat(fd, &st) == 0 ? st.st_dev : 0;
}

unsigned long kindAsked(int fd) noexcept {
    struct statfs st {};
    return sys().fstatfs(fd, &st) == 0 ? static_cast<unsigned long>(st.f_type) : 0;
}

}  // namespace

HeldFileSystem::HeldFileSystem(int fd) noexcept
    : fd_(fd), device_(deviceOf(fd)), kind_(kindAsked(fd)), cannotTell_(cannotTellOfKind(kind_)) {
    held.push_back(this);
}

HeldFileSystem::~HeldFileSystem() { std::erase(held, this); }

HeldFileSystem* HeldFileSystem::of(dev_t device) noexcept {
    // The search runs from the end, so the most recently made holder of a device answers.
    const auto latest = std::find_if(held.rbegin(), held.rend(), [&](const HeldFileSystem* h) { return h->device_ == device; });
    return latest == held.rend() ? nullptr : *latest;
}

std::optional<std::int64_t> fileSystemNow(int dirFd) noexcept { return fileSystemNow(dirFd, deviceOf(dirFd)); }

std::optional<std::int64_t> fileSystemNow(int dirFd, dev_t device) noexcept {
    struct stat st {};
    if (HeldFileSystem* own = HeldFileSystem::of(device)) {
        // UTIME_NOW for both times makes the file system stamp the file, and its ctime then is the
        // file system's clock, not this machine's.
        const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        if (sys().futimens(own->fd_, now) == 0 && sys().fstat(own->fd_, &st) == 0) return nanoseconds(st.st_ctim);
    }
    // Without a holder, the ctime of an unnamed file made now serves instead.
    const UniqueFd unnamed = openUnnamed(dirFd);
    if (unnamed && sys().fstat(unnamed.get(), &st) == 0) return nanoseconds(st.st_ctim);
    noteCannotTell(device, kNoTime);
    return std::nullopt;
}

void noteCannotTell(dev_t device, CannotTell what) noexcept {
    // A device with no holder keeps no note.
    if (HeldFileSystem* own = HeldFileSystem::of(device)) own->cannotTell_ |= what;
}

unsigned long fileSystemKind(int fd, dev_t device) noexcept {
    const HeldFileSystem* own = HeldFileSystem::of(device);
    // The kind is asked afresh when no holder knows it.
    return own ? own->kind_ : kindAsked(fd);
}

std::int64_t monotonicNow() noexcept {
    struct timespec now {};
    sys().clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

}  // namespace files
