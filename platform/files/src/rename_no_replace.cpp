/*
 * Renames within one directory without replacing anything, falling back to a link and an unlink
 * where renameat2 reports EINVAL or ENOSYS.
 */
#include "rename_no_replace.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "files/system_calls.hpp"

namespace files {

int renameNoReplace(int dir, const char* from, const char* to) {
    if (sys().renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (sys().linkat(dir, from, dir, to, 0) != 0) return errno;
    // Its failure is ignored: the file is already at `to`.
    sys().unlinkat(dir, from, 0);
    return 0;
}

}  // namespace files
