#pragma once
// "May another program still be writing this file?": the one judge, whose answer each rule that turns on it (a removal,
// an emptied contact) takes in a line. Its evidence:
// - the kernel's: a read lease (F_SETLEASE F_RDLCK) is refused while a process holds the file open for writing. What
//   that says depends on the file system's kind (fileSystemKind): on a local disk every writer is of this machine, so a
//   refusal is a writer and a grant says there is none. A network file system's client (NFS, SMB, 9p, Ceph, AFS ...)
//   refuses a lease wherever the server granted it no delegation or oplock, so there a refusal says nothing, while a
//   grant is the server's word. On FUSE the kernel's own leases see this machine's processes, through the mount only: a
//   refusal is a writer, a grant no proof. Where no lease can be had (another user's file, a file system that offers
//   none) the kernel tells nothing.
// - time, where the kernel does not settle it: the file's modification time, which every write moves and a change of
//   owner, permissions or name does not, against the file system's time now (file_system_clock.hpp), never the
//   program's. Where that time cannot be asked, it may be written.
// What the file system could not tell is noted on it (noteCannotTell), for its user to say once.
//
// What a lease costs other programs, and why each is held only for one read of a small file and at most one removal:
// meanwhile another program that opens the file for writing, or truncates it, waits until it is let go (a non-blocking
// open fails with EWOULDBLOCK); should this process be stopped while it holds one (Ctrl-Z, a debugger), that program
// waits the kernel's lease-break time (/proc/sys/fs/lease-break-time, 45 s by default). This process never opens for
// writing, nor truncates, a file it holds a lease on: it would wait on itself. Its break signal (SIGURG) is ignored by
// default, so no handler is needed.

#include <cstdint>
#include <optional>
#include <string>

#include "files/file_stamp.hpp"

namespace files {

// A writer that empties or cuts short a file and then writes it whole (an editor saving in place) may pause this long
// between the two; a file written within it may still be being written.
inline constexpr std::int64_t kRewriteWindow = 2'000'000'000;
// A writer that empties or cuts short a file, closes it, and writes it whole later (a sync tool fetching the new
// version) may be silent far longer.
inline constexpr std::int64_t kComeBackWindow = 30'000'000'000;

// A read lease on the file open for reading as `fd`, held from its making until it goes.
class ReadLease {
public:
    explicit ReadLease(int fd) noexcept;
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    bool held() const noexcept { return error_ == 0; }
    // Why none is held: EAGAIN (refused: a process may hold the file open for writing), or why none can be had here.
    int error() const noexcept { return error_; }
    // Whether a process began to open the file for writing, or to truncate it, since the lease was taken: it waits for
    // the lease to go, and will then write the file.
    bool breaking() const noexcept;

private:
    int fd_;
    int error_ = 0;
};

struct WriterVerdict {
    bool mayBeWritten = false;
    std::string why;  // what tells that it may be, for the log
    // Where only a recent write tells it (the kernel cannot): how long until that write is old enough to tell no
    // writer, unless another comes.
    std::int64_t quietIn = 0;
};

// May a process be writing the file open for reading as `fd` (on the file system `device`) in the directory open as
// `dirFd` now (before a removal), as the lease `lease` taken on it tells, else a write within kRewriteWindow (its stamp
// is taken only then).
WriterVerdict writingNow(int dirFd, int fd, dev_t device, const ReadLease& lease) noexcept;

// May the writer of the file `name` of the directory open as `dirFd`, read emptied or cut short and stamped `file`,
// still be at it or come back to it: a process holds it open for writing, or it was written within kComeBackWindow
// before `firstMet` (the file system's time when this process first met it so) or since. `now`: the file system's time
// now (nothing where it cannot be asked: then it may be). A grant of a lease does not settle this: a writer that closed
// the file may come back. `why` says what is known: "another program holds it open for writing", "it changed <how long>
// ago" (its last write, which need not be when it was emptied), or both.
WriterVerdict mayComeBack(int dirFd, const char* name, const FileStamp& file, std::optional<std::int64_t> now,
                          std::int64_t firstMet) noexcept;

}  // namespace files
