#pragma once
// The secret key behind the codes that mark a temporary as this user's own (temporary.hpp): 32
// random bytes in the file kTemporaryKeyFile of the user's private data folder, made the first
// time a temporary needs it. A key file that is not a regular file of this user's, closed to
// everyone else, is refused: whoever could read or change the key could forge what it proves.
//
// A folder shared with other programs, machines or users (an address book) keeps a key of its own
// for the temporaries written there (KeyRecords), in the file its writers hold locked while they
// write (the book's lock file): random, recorded and durable before the first temporary made under
// the lock. What a killed writer left there stays provable however the user's key file is lost or
// changed, and whoever reads the lock file (sync and backup tools copy hidden files) learns a key
// that proves nothing outside that folder's tree: the user's own key is never written there. Keys
// an older version recorded (the user's own, 64 hexadecimal digits) are still read and tried; the
// one that is the user's key now is blanked out of the file. No other record is ever removed: a
// sub-folder no recovery has met yet may still hold what it proves. A lock file that is not a
// regular file of this user's closed to everyone else (another user's, or on a file system that
// cannot keep a file private, such as FAT) is neither read nor written: the writer names its
// temporaries there with the user's own key.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/keyed_code.hpp"

namespace files {

inline constexpr const char* kTemporaryKeyFile = "temporary-names.key";

// The folder that holds the key: the data folder the program names at its start; until then, for
// any other user of this library, and for an empty path, $XDG_DATA_HOME/tessaline (by default
// ~/.local/share/tessaline). The key is read again from the folder named; one made for it is 0700.
void setTemporaryKeyFolder(std::filesystem::path folder);
std::filesystem::path temporaryKeyFolder();

// The key, made when there is none yet. Throws IoError naming the key file and the cause.
const CodeKey& temporaryKey();
// The key when there is one; nothing when none was ever made (so nothing can carry its codes)
// or it cannot be read.
const CodeKey* existingTemporaryKey() noexcept;

// The keys recorded in the file open as `fd` (not owned, open for reading and writing), in the
// directory open as `dirFd`, named `path` in errors, whose holder has it locked: read from where
// the file stands (its start, when just opened), and added to at its end.
class KeyRecords {
public:
    // Reads the records. Never raises: records that cannot be read are none, and refused() says why.
    static KeyRecords read(int fd, int dirFd, std::filesystem::path path) noexcept;

    // Every key recorded (the folder's own, and those an older version recorded), each once.
    const std::vector<CodeKey>& keys() const noexcept { return keys_; }
    // Why the file's records are not used, nor any added (it is another user's, others may read or
    // change it, or it could not be read); "" when they are.
    const std::string& refused() const noexcept { return refused_; }

    // The folder's own key: the one recorded, else a new one, recorded and made durable with the
    // folder's entry of the file before it is returned; null when the file is refused. Throws
    // IoError, naming the file and the cause, when it cannot be made or recorded.
    const CodeKey* ownKey();
    // Records every key this object holds in the file open as `fd` instead (not owned; a new file
    // in the lock file's place), made durable as ownKey does. Throws IoError.
    void recordIn(int fd);

private:
    KeyRecords(int fd, int dirFd, std::filesystem::path path) : fd_(fd), dirFd_(dirFd), path_(std::move(path)) {}
    // Appends `lines` to the file, durable with the file's entry in its folder.
    void append(const std::string& lines);

    int fd_;
    int dirFd_;
    std::filesystem::path path_;
    std::vector<CodeKey> keys_;
    std::optional<std::size_t> own_;  // the folder's own key, in keys_
    std::string refused_;
    bool endsInALine_ = true;  // the file ends with a whole line (a line cut short by a crash is passed over)
};

}  // namespace files
