#include "files/writers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/open.hpp"
#include "files/system_calls.hpp"

namespace files {

ReadLease::ReadLease(int fd) noexcept : fd_(fd) {
    if (sys().fcntl(fd, F_SETSIG, SIGURG) != 0) {
        error_ = errno;
    } else if (sys().fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        writers_ = Writers::None;
    } else {
        error_ = errno;
        if (error_ == EAGAIN) writers_ = Writers::Some;
    }
}

ReadLease::~ReadLease() {
    if (writers_ == Writers::None) sys().fcntl(fd_, F_SETLEASE, F_UNLCK);
}

bool ReadLease::breaking() const noexcept {
    // A lease being broken reads as the type it is to become.
    return writers_ == Writers::None && sys().fcntl(fd_, F_GETLEASE, 0) != F_RDLCK;
}

Writers writersOf(int dirFd, const char* name, const FileStamp& read) noexcept {
    struct stat st {};
    const UniqueFd fd = openRegular(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &st);
    if (!fd || st.st_dev != read.device || st.st_ino != read.inode) return Writers::Unknown;
    return ReadLease(fd.get()).writers();
}

}  // namespace files
