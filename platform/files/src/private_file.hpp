#pragma once
// Small files that hold a secret (the key of this user's temporaries, and its records): regular
// files of this user's that no one else may read or change, written whole before they have their
// names, never in place of another entry; and read only when they are so.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// Whether the file `st` describes is this user's and closed to everyone else.
bool privateToThisUser(const struct stat& st) noexcept;

enum class NewPrivateFile {
    Written,         // durable under its name, the directory synced
    Taken,           // an entry had the name: nothing written
    NotPrivateHere,  // the file system shows a new file of 0600 open to others or another user's
                     // (FAT, a share mounted with fixed modes): nothing of the bytes was written
};

// Writes `bytes` to a new file `name` in the directory open as `dirFd` (named `folder` in
// errors): a regular file of this user's, 0600, given its name only once written and synced
// (made with no name and linked; where the file system cannot, made under a draft name and
// renamed), never in place of another entry; then syncs the directory. Leaves nothing but the
// file under its name. Throws IoError: `what`, the path, and the cause.
NewPrivateFile writeNewPrivateFile(int dirFd, const std::filesystem::path& folder, const std::string& name,
                                   std::string_view bytes, std::string_view what);

struct PrivateFileRead {
    enum class Outcome {
        Absent,      // no entry of that name
        Read,        // `text` holds it
        NotPrivate,  // a regular file that is another user's, or that others may read or change
        Failed,      // not a regular file (ELOOP: a symbolic link), larger than asked, or unreadable: `error`
    } outcome = Outcome::Absent;
    std::string text;
    int error = 0;
};

// Reads the regular file `name` in the directory open as `dirFd`, of at most `limit` bytes (EFBIG
// beyond), when it is this user's and closed to everyone else; never through a symbolic link.
PrivateFileRead readPrivateFile(int dirFd, const char* name, std::size_t limit);

}  // namespace files
