#pragma once
// Time as the file system holding a folder tells it: what the stamps of its files are compared with. A file system's
// clock need not be the program's (a network file server's runs apart; the program's own may be stepped), so a stamp is
// never compared with the program's clock: the file system is asked, by a file this process has just written itself,
// whose times it stamps now (as a version control system judges its racily clean index entries by the index file it
// wrote). Where this process holds a file of its own open for writing there (an address book's lock file,
// HeldFileSystem), that file's times are set to now and read back: every file system can, without O_TMPFILE, and on a
// network mount it is the server's time. Elsewhere an unnamed file (O_TMPFILE) is made in the folder, which leaves
// nothing behind however the program ends. A held file system also collects what it could not tell (CannotTell), to be
// said once.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace files {

// What a file system could not tell this process while it worked there.
enum CannotTell : unsigned {
    kCannotExchangeNames = 1,  // it cannot exchange two names in one step
    kNoLeases = 2,             // no read lease could be had on a file (not offered, another user's file)
    kLeasesSeeThisMachine = 4, // its leases cannot see a program of another machine holding a file open
    kNoTime = 8,               // its time could not be asked
    kNoSecondNames = 16,       // it cannot give a file a second name (a hard link)
};

// While it lives, the file system of the file open for writing as `fd` (one this process made; not owned) is asked its
// time through that file, and collects what it could not tell. The latest one made for a file system is the one asked.
class HeldFileSystem {
public:
    explicit HeldFileSystem(int fd) noexcept;
    ~HeldFileSystem();
    HeldFileSystem(const HeldFileSystem&) = delete;
    HeldFileSystem& operator=(const HeldFileSystem&) = delete;

    // What it could not tell (CannotTell bits) since the last call.
    unsigned takeCannotTell() noexcept { return std::exchange(cannotTell_, 0u); }

private:
    friend std::optional<std::int64_t> fileSystemNow(int dirFd, dev_t device) noexcept;
    friend void noteCannotTell(dev_t device, CannotTell what) noexcept;
    friend unsigned long fileSystemKind(int fd, dev_t device) noexcept;
    static HeldFileSystem* of(dev_t device) noexcept;

    int fd_;
    dev_t device_ = 0;
    unsigned long kind_ = 0;  // statfs f_type, asked once
    unsigned cannotTell_ = 0;
};

// The file system's time now in the folder open as `dirFd` (of the file system `device`, where the caller knows it), in
// nanoseconds since the epoch; nothing when it cannot be asked (no held file on it, no unnamed files there, a folder
// this user may not write): then no stamp is judged by time, and what only time could tell stays undecided.
std::optional<std::int64_t> fileSystemNow(int dirFd) noexcept;
std::optional<std::int64_t> fileSystemNow(int dirFd, dev_t device) noexcept;

// What a file system of the kind `kind` (statfs f_type) cannot tell, known before anything is asked
// of it (CannotTell bits): the leases of a network or FUSE file system see this machine only, and
// the clients of NFS and SMB cannot exchange two names. A held file system starts with these noted.
unsigned cannotTellOfKind(unsigned long kind) noexcept;

// Notes on the held file system of `device`, if any, what it could not tell.
void noteCannotTell(dev_t device, CannotTell what) noexcept;

// The kind of the file system `device` of `fd` (statfs f_type; 0 when it cannot be asked).
unsigned long fileSystemKind(int fd, dev_t device) noexcept;

// The program's monotonic clock, in nanoseconds: how long a wait has lasted, never what a stamp is compared with.
std::int64_t monotonicNow() noexcept;

}  // namespace files
