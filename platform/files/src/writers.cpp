#include "files/writers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "files/file_system_clock.hpp"
#include "files/open.hpp"
#include "files/system_calls.hpp"

namespace files {
namespace {

// Network file systems (statfs f_type), whose clients refuse a lease wherever the server granted them no delegation or
// oplock: NFS, SMB, CIFS, SMB2, 9p, Ceph, AFS (two), Coda, Lustre, GFS2, OCFS2, OrangeFS, NCP.
constexpr unsigned long kNetworkKinds[] = {0x6969,     0x517B,     0xFF534D42, 0xFE534D42, 0x01021997,
                                           0x00C36400, 0x5346414F, 0x6B414653, 0x73757245, 0x0BD00BD0,
                                           0x01161970, 0x7461636F, 0x20030528, 0x564C};
constexpr unsigned long kFuse = 0x65735546;

enum class Kernel { Writer, None, CannotTell };

// What the lease says of writers on the file system `device` of `dirFd` (see writers.hpp).
Kernel kernelSays(int dirFd, dev_t device, const ReadLease& lease) noexcept {
    if (!lease.held() && lease.error() != EAGAIN) {
        noteCannotTell(device, kNoLeases);
        return Kernel::CannotTell;
    }
    const unsigned long kind = fileSystemKind(dirFd, device);
    const bool network = std::find(std::begin(kNetworkKinds), std::end(kNetworkKinds), kind) != std::end(kNetworkKinds);
    if (lease.held() && kind != kFuse) return Kernel::None;
    if (lease.error() == EAGAIN && !network) return Kernel::Writer;
    noteCannotTell(device, kLeasesSeeThisMachine);
    return Kernel::CannotTell;
}

// How long ago, in words, for the log: `nanoseconds` of the file system's clock.
std::string agoText(std::int64_t nanoseconds) {
    const std::int64_t seconds = nanoseconds / 1'000'000'000;
    if (seconds < 1) return "less than a second ago";
    if (seconds < 120) return std::to_string(seconds) + (seconds == 1 ? " second ago" : " seconds ago");
    if (seconds < 7200) return std::to_string(seconds / 60) + " minutes ago";
    return std::to_string(seconds / 3600) + " hours ago";
}

const char* const kHeldOpen = "another program holds it open for writing";
const char* const kNoTimeHere = "whether another program is still writing it cannot be told here";

}  // namespace

unsigned cannotTellOfKind(unsigned long kind) noexcept {
    // The Linux clients of NFS and SMB refuse every flag of a rename.
    constexpr unsigned long kNoExchange[] = {0x6969, 0x517B, 0xFF534D42, 0xFE534D42};
    const bool network = std::find(std::begin(kNetworkKinds), std::end(kNetworkKinds), kind) != std::end(kNetworkKinds);
    const bool noExchange = std::find(std::begin(kNoExchange), std::end(kNoExchange), kind) != std::end(kNoExchange);
    return (network || kind == kFuse ? kLeasesSeeThisMachine : 0u) | (noExchange ? kCannotExchangeNames : 0u);
}

ReadLease::ReadLease(int fd) noexcept : fd_(fd) {
    if (sys().fcntl(fd, F_SETSIG, SIGURG) != 0 || sys().fcntl(fd, F_SETLEASE, F_RDLCK) != 0) error_ = errno;
}

ReadLease::~ReadLease() {
    if (held()) sys().fcntl(fd_, F_SETLEASE, F_UNLCK);
}

bool ReadLease::breaking() const noexcept {
    // A lease being broken reads as the type it is to become.
    return held() && sys().fcntl(fd_, F_GETLEASE, 0) != F_RDLCK;
}

WriterVerdict writingNow(int dirFd, int fd, dev_t device, const ReadLease& lease) noexcept {
    try {
        switch (kernelSays(dirFd, device, lease)) {
            case Kernel::Writer: return {true, kHeldOpen};
            case Kernel::None: return {};
            case Kernel::CannotTell: break;
        }
        struct stat st {};
        if (sys().fstat(fd, &st) != 0) return {true, "it could not be looked at: " + errorText(errno)};
        const std::optional<std::int64_t> now = fileSystemNow(dirFd, device);
        if (!now) return {true, kNoTimeHere};
        const std::int64_t written = nanoseconds(st.st_mtim);
        if (written <= *now - kRewriteWindow) return {};
        return {true, "it was written " + agoText(*now - written) + ", and whether another program holds it open for writing cannot be asked here",
                written + kRewriteWindow + 1 - *now};
    } catch (...) {
        return {true, "out of memory"};
    }
}

WriterVerdict mayComeBack(int dirFd, const char* name, const FileStamp& file, std::optional<std::int64_t> now,
                          std::int64_t firstMet) noexcept {
    try {
        struct stat st {};
        const UniqueFd fd = openRegular(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &st);
        // A name that holds another file now is its reader's to read again.
        const bool held = fd && st.st_dev == file.device && st.st_ino == file.inode &&
                          kernelSays(dirFd, st.st_dev, ReadLease(fd.get())) == Kernel::Writer;
        if (!now) return {true, held ? kHeldOpen : kNoTimeHere};
        const std::string changed = "it changed " + agoText(*now - file.modified);
        if (held) return {true, changed + ", and " + kHeldOpen};
        return {file.modified > firstMet - kComeBackWindow, changed};
    } catch (...) {
        return {true, "out of memory"};
    }
}

}  // namespace files
