#include "files/writers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/open.hpp"
#include "files/system_calls.hpp"

namespace files {

Writers writersOf(int dirFd, const char* name, const FileStamp& read) noexcept {
    struct stat st {};
    const UniqueFd fd = openRegular(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &st);
    if (!fd || st.st_dev != read.device || st.st_ino != read.inode) return Writers::Unknown;
    if (sys().fcntl(fd.get(), F_SETSIG, SIGURG) != 0) return Writers::Unknown;
    if (sys().fcntl(fd.get(), F_SETLEASE, F_RDLCK) != 0) return errno == EAGAIN ? Writers::Some : Writers::Unknown;
    sys().fcntl(fd.get(), F_SETLEASE, F_UNLCK);
    return Writers::None;
}

}  // namespace files
