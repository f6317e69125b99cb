/*
 * Creates each directory along a path, one component at a time, with mode 0700. Ones already there
 * are accepted and keep their own mode; the first failure throws IoError naming that component.
 */
#include "files/private_folders.hpp"

#include <fcntl.h>

#include <cerrno>

#include "files/io_error.hpp"
#include "files/system_calls.hpp"

namespace files {

void makePrivateFolders(const std::filesystem::path& folder, std::string_view what) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (sys().mkdirat(AT_FDCWD, made.c_str(), 0700) != 0 && errno != EEXIST) throw IoError(what, made, errno);
    }
}

}  // namespace files
