#include "files/listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "files/open.hpp"
#include "files/system_calls.hpp"

namespace files {
namespace {

// What getdents64 fills in: records of this shape, each padded to 8 bytes.
struct LinuxDirent64 {
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[];
};

// Enough for some four thousand entries of the store's names a call, so that most address books
// are listed in one; a larger directory takes several.
constexpr std::size_t kBufferBytes = 256 * 1024;

ListedEntry::Kind kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return ListedEntry::Kind::Directory;
    if (S_ISREG(mode)) return ListedEntry::Kind::Regular;
    if (S_ISLNK(mode)) return ListedEntry::Kind::SymbolicLink;
    return ListedEntry::Kind::Other;
}

}  // namespace

int listDirectory(int dirFd, Listing& out, std::optional<std::int64_t> listStart) {
    out = Listing{};
    const UniqueFd listFd = openDirectory(dirFd, ".");
    if (!listFd && errno == ENOENT) {
        // Removed: it holds nothing, and nothing can be added to it.
        out.settled = true;
        return 0;
    }
    if (!listFd) return errno;
    struct stat before {};
    if (sys().fstat(listFd.get(), &before) != 0) return errno;
    // Aligned, left unfilled (the kernel writes only what a call returns), kept for the thread's next listing (under the
    // sanitizers a block this large is mapped anew each time) and taken meanwhile: a listing nested in this one makes its own.
    thread_local std::unique_ptr<std::uint64_t[]> kept;
    std::unique_ptr<std::uint64_t[]> storage = kept ? std::move(kept) : std::make_unique_for_overwrite<std::uint64_t[]>(kBufferBytes / sizeof(std::uint64_t));
    std::byte* const buffer = reinterpret_cast<std::byte*>(storage.get());
    std::vector<ListedEntry> entries;
    int batches = 0;
    for (;;) {
        const ssize_t n = sys().getdents64(listFd.get(), buffer, kBufferBytes);
        if (n < 0 && errno == EINTR) continue;
        // A directory removed meanwhile holds nothing (Linux says ENOENT for it).
        if (n < 0 && errno == ENOENT) break;
        if (n < 0) return errno;
        if (n == 0) break;
        ++batches;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += e->length;
            const char* name = e->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            // The kind the directory tells, as a stat's mode; looked at where it tells none.
            mode_t mode = DTTOIF(e->type);
            if (e->type == DT_UNKNOWN) {
                struct stat st {};
                if (sys().fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
                mode = st.st_mode;
            }
            entries.push_back({name, kindOf(mode)});
        }
    }
    struct stat after {};
    if (sys().fstat(listFd.get(), &after) != 0) return errno;
    kept = std::move(storage);
    out.entries = std::move(entries);
    out.stamp = FileStamp::of(after);
    out.settled = batches <= 1 || (listStart && out.stamp == FileStamp::of(before) && out.stamp.settledBy(*listStart));
    return 0;
}

}  // namespace files
