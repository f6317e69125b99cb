#pragma once
// Whether another process has a file open for writing, as the kernel knows it: a read lease
// (F_SETLEASE F_RDLCK) is refused while any process, this one included, holds the file open for
// writing. Its break signal (SIGURG) is ignored by default, so no handler is needed.
//
// What a lease costs other programs, and why each is held only for one read of a small file and
// at most one removal: meanwhile another program that opens the file for writing, or truncates
// it, waits until it is let go (a non-blocking open fails with EWOULDBLOCK); should this process
// be stopped while it holds one (Ctrl-Z, a debugger), that program waits the kernel's lease-break
// time (/proc/sys/fs/lease-break-time, 45 s by default). This process never opens for writing, nor
// truncates, a file it holds a lease on: it would wait on itself.
//
// The kernel answers only for files of this user's, on file systems that grant leases; elsewhere
// the answer is unknown and time must judge (file_system_clock.hpp).

#include <cstdint>

#include "files/file_stamp.hpp"

namespace files {

// A writer that empties or cuts short a file and then writes it whole (an editor saving in place)
// may pause this long between the two; a file changed within it may still be being written.
inline constexpr std::int64_t kRewriteWindow = 2'000'000'000;

enum class Writers {
    None,     // no process has it open for writing now
    Some,     // a process has it open for writing: it may be in the middle of writing it
    Unknown,  // the kernel cannot tell: not this user's file, no leases there, or it is no longer
              // the file `read` stamped
};

// Asks of the regular file `name` in the directory open as `dirFd`, which a read just stamped as
// `read` (a name that meanwhile names another file is Unknown: its reader reads it again).
Writers writersOf(int dirFd, const char* name, const FileStamp& read) noexcept;

// A read lease on the file open for reading as `fd`, held from its making until it goes.
class ReadLease {
public:
    explicit ReadLease(int fd) noexcept;
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    // Writers::None: held; Some: refused, as a process holds the file open for writing;
    // Unknown: none can be had here (error() says why).
    Writers writers() const noexcept { return writers_; }
    int error() const noexcept { return error_; }
    // Whether a process began to open the file for writing, or to truncate it, since the lease was
    // taken: it waits for the lease to go, and will then write the file.
    bool breaking() const noexcept;

private:
    int fd_;
    Writers writers_ = Writers::Unknown;
    int error_ = 0;
};

}  // namespace files
