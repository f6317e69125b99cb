#include "files/version.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/read_file.hpp"
#include "files/system_calls.hpp"

namespace files {

Version versionAt(const CodeKey& key, int dir, const std::string& name, std::size_t largestOwn) {
    const FileContents read = readRegularFile(dir, name.c_str(), largestOwn);
    if (read.error == 0) return {.regular = true, .code = key.code(read.text)};
    if (read.error == ENOENT) return {.error = ENOENT};
    // Not a regular file, too large to be a writer's own, or unreadable: told by its identity.
    struct stat st {};
    if (sys().fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {.error = errno};
    const bool regular = S_ISREG(st.st_mode);
    return {.regular = regular,
            .readError = regular ? read.error : 0,
            .code = key.code("\n(entry " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ")")};
}

}  // namespace files
