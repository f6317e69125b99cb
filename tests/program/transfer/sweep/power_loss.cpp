/*
 * Works out what a power loss would leave of the book's folder. The constructor takes the folder's
 * listing and each regular file's contents as durable. noteCall, given each call before it runs,
 * updates that picture: an fsync of a regular file stores its contents under its identity, an
 * fsync of the folder stores the listing, and a sync of the folder's file system stores both.
 * stateAfterLoss and leaveAfterLoss then pair the chosen listing with each file's contents as last
 * synced, else as before the run, else empty.
 */
#include "power_loss.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "book_copies.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

// errno is read when the message is built, so this must be called straight after the call that
// failed.
[[noreturn]] void lossFailed(const std::string& what, const fs::path& path) {
    throw std::runtime_error("the power loss could not " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

PowerLoss::PowerLoss(fs::path book) : book_(std::move(book)) {
    if (::stat(book_.c_str(), &folder_) != 0) lossFailed("look at", book_);
    syncedEntries_ = entriesNow();
    for (const auto& [name, entry] : syncedEntries_) {
        // Only regular files have their contents kept; any other entry is kept by its name, kind
        // and identity alone.
        if (S_ISREG(entry.mode)) before_[entry.identity] = {testenv::fileText(book_ / name), entry.mode, entry.modified};
    }
}

PowerLoss::Listing PowerLoss::entriesNow() const {
    Listing out;
    DIR* dir = ::opendir(book_.c_str());
    if (!dir) lossFailed("list", book_);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct statx st {};
        // AT_SYMLINK_NOFOLLOW lists a link as itself; an entry gone between readdir and statx is
        // left out of the listing.
        if (::statx(::dirfd(dir), e->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) continue;
        Entry entry;
        entry.identity.inode = st.stx_ino;
        // born stays 0 when the file system gives no birth time; a birth time of 2 s and 5 ns
        // gives 2000000005.
        if (st.stx_mask & STATX_BTIME) entry.identity.born = st.stx_btime.tv_sec * 1'000'000'000LL + st.stx_btime.tv_nsec;
        entry.mode = st.stx_mode;
        entry.modified = {static_cast<std::time_t>(st.stx_mtime.tv_sec), static_cast<long>(st.stx_mtime.tv_nsec)};
        out.emplace(name, entry);
    }
    ::closedir(dir);
    return out;
}

void PowerLoss::noteSynced(const fs::path& file) {
    struct statx st {};
    // Flags 0 follow links, so a /proc/self/fd path reaches the open file itself; a failure or a
    // file that is not regular notes nothing.
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 || !S_ISREG(st.stx_mode)) return;
    Identity identity{st.stx_ino, (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec * 1'000'000'000LL + st.stx_btime.tv_nsec : 0};
    synced_[identity] = {testenv::fileText(file), st.stx_mode,
                         {static_cast<std::time_t>(st.stx_mtime.tv_sec), static_cast<long>(st.stx_mtime.tv_nsec)}};
}

void PowerLoss::noteCall(const testenv::SystemCall& call) {
    using testenv::SystemCall;
    if (call.kind != SystemCall::Sync && call.kind != SystemCall::SyncFileSystem) return;
    struct stat st {};
    if (call.fd < 0 || ::fstat(call.fd, &st) != 0) return;
    const bool theFolder = S_ISDIR(st.st_mode) && st.st_dev == folder_.st_dev && st.st_ino == folder_.st_ino;
    if (call.kind == SystemCall::SyncFileSystem) {
        // A sync of another file system makes nothing here durable.
        if (st.st_dev != folder_.st_dev) return;
        syncedEntries_ = entriesNow();
        for (const auto& [name, entry] : syncedEntries_) {
            // Every regular file in the listing is read again by its name.
            if (S_ISREG(entry.mode)) noteSynced(book_ / name);
        }
    } else if (theFolder) {
        syncedEntries_ = entriesNow();
    } else if (S_ISREG(st.st_mode)) {
        // Through the descriptor: the file may have no name in the folder, or another one.
        noteSynced("/proc/self/fd/" + std::to_string(call.fd));
    }
}

PowerLoss::Contents PowerLoss::contentsAfterLoss(const Entry& entry) const {
    // As the run last synced it; else as it was before the run (whatever the run wrote to it
    // since is lost); else, made by the run and never synced, nothing of it is on the disk.
    if (const auto synced = synced_.find(entry.identity); synced != synced_.end()) return synced->second;
    if (const auto before = before_.find(entry.identity); before != before_.end()) return before->second;
    // Keeps the entry's mode and modification time as they are now, with no bytes.
    return {"", entry.mode, entry.modified};
}

std::size_t PowerLoss::stateAfterLoss(Entries entries) const {
    const Listing now = entriesNow();
    std::string all;
    for (const auto& [name, entry] : entriesAfterLoss(entries, now)) {
        // NUL separators keep one entry's fields from running into the next; the map's name order
        // keeps the code independent of readdir's order.
        all += name + '\0' + std::to_string(entry.mode) + '\0';
        if (S_ISREG(entry.mode)) all += contentsAfterLoss(entry).text;
        all += '\n';
    }
    return std::hash<std::string>{}(all);
}

void PowerLoss::leaveAfterLoss(Entries entries, const fs::path& into) const {
    const Listing now = entriesNow();
    for (const auto& [name, entry] : entriesAfterLoss(entries, now)) {
        const fs::path to = into / name;
        switch (entry.mode & S_IFMT) {
            case S_IFREG: {
                const Contents contents = contentsAfterLoss(entry);
                writeFileAsItWas(to, contents.text, contents.mode, contents.modified);
                break;
            }
            case S_IFDIR:
                // Only the permission bits are used, and nothing of the folder's own contents is
                // made.
                if (::mkdir(to.c_str(), entry.mode & 07777) != 0) lossFailed("make", to);
                break;
            // Symbolic links, FIFOs and the like cannot be rebuilt here, so the whole leave fails.
            default: throw std::runtime_error("the power loss keeps no " + (book_ / name).string() + ", of another kind");
        }
    }
}

}  // namespace sweep
