#include "files/version.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/read_file.hpp"
#include "files/system_calls.hpp"

namespace files {

Version versionAt(const CodeKey& key, int dir, const std::string& name, std::size_t largestOwn) {
    Version v;
    const FileContents read = readRegularFile(dir, name.c_str(), largestOwn);
    if (read.error == 0) {
        v.regular = true;
        v.code = key.code(read.text);
        return v;
    }
    if (read.error == ENOENT) {
        v.error = ENOENT;
        return v;
    }
    // Not a regular file, too large to be a writer's own, or unreadable: told by its identity.
    struct stat st {};
    if (sys().fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        v.error = errno;
        return v;
    }
    v.regular = S_ISREG(st.st_mode);
    if (v.regular) v.readError = read.error;
    v.code = key.code("\n(entry " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ")");
    return v;
}

}  // namespace files
