#pragma once
// The files layer's system calls for a run the sweep makes (every run of a trial but the clean
// re-run after it): each call is first asked of the sweep's hook, which counts it as a step and
// may act at it or fail it; the store's pauses pass at once, moving its clocks on by their length
// (testenv::LaterClock); the file system's clock may be set apart from the program's (a file
// server whose clock is off); and a directory is listed a few entries per call.
//
// The listing is the file system's own entries, handed out kEntriesPerListingCall at a time in
// descending order of their names, each call going on after the last name it gave: as a file
// system that lists by a hash of the name does, a name another program gives a file between two
// calls may fall where the listing has already been, and the file is then missed under both its
// names. A listing of one call cannot miss it, so a book listed whole never tries the store's
// re-listing of a listing that may have missed a name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "later_clock.hpp"

namespace sweep {

inline constexpr std::size_t kEntriesPerListingCall = 2;

class SweepCalls : public testenv::LaterClock {
public:
    // `fileSystemApartNs`: how far the file system's clock is set ahead of the program's (behind
    // when negative).
    SweepCalls(long long fileSystemApartNs, testenv::SystemCallHook hook);

    int openat(int dirFd, const char* name, int flags, mode_t mode) override;
    int close(int fd) override;
    ssize_t getdents64(int fd, void* buffer, std::size_t size) override;

private:
    // Per descriptor of a directory being listed: the last name handed out.
    std::map<int, std::string> listedDownTo_;
    std::vector<std::uint64_t> buffer_;  // for the system's own listing
};

}  // namespace sweep
