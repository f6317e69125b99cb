#pragma once
// The secret key behind the codes that mark a temporary as this user's own (temporary.hpp): 32
// random bytes in the file kTemporaryKeyFile of the user's private data folder, made the first
// time a temporary needs it. A key file that is not a regular file of this user's, closed to
// everyone else, is refused: whoever could read or change the key could forge what it proves.
//
// Where the key is kept must not decide whether what it guards can be put right. A folder other
// programs, machines or users share with this one (an address book) keeps a record of every key
// of this user's that named temporaries in it (KeyRecords), in the file its writers hold open
// and locked while they write there (the address book's lock file, hidden in its top folder): one
// key a line, added and made durable before the first temporary a writer makes under the lock.
// What a killed writer left there then stays provable however the user's key file is lost or
// changed afterwards (a new data folder, another program folder, another machine of this user's
// on one shared book): the recovery tries every recorded key beside the key of the data folder.
// A record is never removed: there is one for each key that ever wrote in the folder, and a
// sub-folder no recovery has met yet may still hold what it proves. The file must be a regular
// file of this user's, closed to everyone else, like the key file: otherwise (another user's, or
// a file system that cannot keep a file private, such as FAT) no key is written to it and none
// read from it, as whoever else could write it could make a key pass for this user's.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The records of the keys in the file open as `fd` (not owned, open for reading and writing), in
// the directory open as `dirFd`, named `path` in errors, whose holder has it locked: read from
// where the file stands (its start, when just opened), and added to at its end.
class KeyRecords {
public:
    // Reads the records. Never raises: records that cannot be read are none, and refused() says why.
    static KeyRecords read(int fd, int dirFd, std::filesystem::path path) noexcept;

    // The keys recorded, each once.
    const std::vector<CodeKey>& keys() const noexcept { return keys_; }
    // Why the file's records are not used, nor any added (it is another user's, others may read or
    // change it, or it could not be read); "" when they are.
    const std::string& refused() const noexcept { return refused_; }

    // Makes sure `key` is recorded: adds its line, made durable with the folder's entry of the file,
    // unless it is there. False, writing nothing, when the file is refused. Throws IoError, naming
    // the file and the cause, when the line cannot be written.
    bool add(const CodeKey& key);

private:
    KeyRecords(int fd, int dirFd, std::filesystem::path path) : fd_(fd), dirFd_(dirFd), path_(std::move(path)) {}
    bool holds(const CodeKey& key) const noexcept;

    int fd_;
    int dirFd_;
    std::filesystem::path path_;
    std::vector<CodeKey> keys_;
    std::string refused_;
    bool endsInALine_ = true;  // the file ends with a whole line (a line cut short by a crash is passed over)
};

}  // namespace files
