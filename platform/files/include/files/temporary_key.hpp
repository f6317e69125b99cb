#pragma once
// The secret key behind the codes that mark a temporary as this user's own (temporary.hpp): 32
// random bytes in the file kTemporaryKeyFile of the user's private data folder, made the first
// time a temporary needs it. A key file that is not a regular file of this user's, closed to
// everyone else, is refused: whoever could read or change the key could forge what it proves.

#include <filesystem>
#include <optional>

#include "files/keyed_code.hpp"

namespace files {

inline constexpr const char* kTemporaryKeyFile = "temporary-names.key";

// The folder that holds the key: the program names its data folder once at its start; until
// then, and for any other user of this library, $XDG_DATA_HOME/tessaline (by default
// ~/.local/share/tessaline). An empty path goes back to that. The key is read
// again from the folder named. A folder made for it is made 0700.
void setTemporaryKeyFolder(std::filesystem::path folder);
std::filesystem::path temporaryKeyFolder();

// The key, made when there is none yet. Throws IoError naming the key file and the cause.
const CodeKey& temporaryKey();
// The key when there is one; nothing when none was ever made (so nothing can carry its codes)
// or it cannot be read.
const CodeKey* existingTemporaryKey() noexcept;

}  // namespace files
