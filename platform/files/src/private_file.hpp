#pragma once
// Small files that hold a secret (the key of this user's temporaries, and its records): regular files of this user's
// that no one else may read or change, written whole before they have their names, never in place of another entry; and
// read only when they are so (readRegularFile, and privateToThisUser of what it stat'ed).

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
                     // (FAT, a share mounted with fixed modes): nothing of it is left
};

// Writes `bytes` to a new file `name` in the directory open as `dirFd` (named `folder` in errors): a regular file of
// this user's, 0600, given its name only once written and synced (made with no name and linked; where the file system
// cannot, made under a draft name and renamed), never in place of another entry; then syncs the directory. Leaves
// nothing but the file under its name, but for a kill meanwhile: the draft (".<name>.<digits>") stays, alone, or as a
// second name of the file where its rename is a link and an unlink. Throws IoError: `what`, the path (the folder's,
// where no file can be made there), and the cause.
NewPrivateFile writeNewPrivateFile(int dirFd, const std::filesystem::path& folder, const std::string& name,
                                   std::string_view bytes, std::string_view what);

}  // namespace files
