#include "sweep_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sweep {
namespace {

struct Entry {
    std::string name;
    std::uint64_t inode;
    unsigned char type;
};

// The records getdents64 gives start with these fields, and each is padded to 8 bytes.
constexpr std::size_t kNameOffset = 8 + 8 + 2 + 1;

std::size_t recordLength(const Entry& e) { return (kNameOffset + e.name.size() + 1 + 7) & ~std::size_t{7}; }

// Every entry of the directory open as `fd` but "." and "..", as the file system lists them now,
// through the system's own calls (no step of the run) on a descriptor of its own; 0 or the errno
// of the call that failed.
int entriesOf(int fd, std::vector<std::uint64_t>& storage, std::vector<Entry>& out) {
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return errno;
    storage.resize(64 * 1024 / sizeof(std::uint64_t));
    char* const buffer = reinterpret_cast<char*>(storage.data());
    const std::size_t bytes = storage.size() * sizeof(std::uint64_t);
    int error = 0;
    for (;;) {
        const ssize_t n = ::getdents64(own, buffer, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            std::uint64_t inode;
            unsigned short length;
            std::memcpy(&inode, buffer + at, sizeof inode);
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const unsigned char type = static_cast<unsigned char>(buffer[at + 18]);
            std::string name(buffer + at + kNameOffset);
            at += length;
            if (name != "." && name != "..") out.push_back({std::move(name), inode, type});
        }
    }
    ::close(own);
    return error;
}

}  // namespace

SweepCalls::SweepCalls(long long fileSystemApartNs, testenv::SystemCallHook hook)
    : testenv::LaterClock(0, std::move(hook), true, fileSystemApartNs) {}

int SweepCalls::openat(int dirFd, const char* name, int flags, mode_t mode) {
    const int fd = testenv::LaterClock::openat(dirFd, name, flags, mode);
    if (fd >= 0) listedDownTo_.erase(fd);  // a new file on a number a closed one had
    return fd;
}

int SweepCalls::close(int fd) {
    listedDownTo_.erase(fd);
    return testenv::LaterClock::close(fd);
}

ssize_t SweepCalls::getdents64(int fd, void* buffer, std::size_t size) {
    if (refused({testenv::SystemCall::ListDirectory, fd})) return -1;
    std::vector<Entry> entries;
    if (const int error = entriesOf(fd, buffer_, entries)) {
        errno = error;
        return -1;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name > b.name; });
    const auto last = listedDownTo_.find(fd);
    auto next = entries.begin();
    if (last != listedDownTo_.end()) {
        next = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name < last->second; });
    }
    char* const out = static_cast<char*>(buffer);
    std::size_t used = 0;
    for (std::size_t handed = 0; next != entries.end() && handed < kEntriesPerListingCall; ++next, ++handed) {
        const std::size_t length = recordLength(*next);
        if (used + length > size) break;
        std::memset(out + used, 0, length);
        const std::int64_t offset = static_cast<std::int64_t>(next - entries.begin()) + 1;
        const auto shortLength = static_cast<unsigned short>(length);
        std::memcpy(out + used, &next->inode, 8);
        std::memcpy(out + used + 8, &offset, 8);
        std::memcpy(out + used + 16, &shortLength, 2);
        out[used + 18] = static_cast<char>(next->type);
        std::memcpy(out + used + kNameOffset, next->name.c_str(), next->name.size() + 1);
        listedDownTo_[fd] = next->name;
        used += length;
    }
    if (used == 0 && next != entries.end()) {
        errno = EINVAL;  // no room for the next record, as the system says
        return -1;
    }
    return static_cast<ssize_t>(used);
}

}  // namespace sweep
