#pragma once
// The secret key behind the codes that mark a temporary as this user's own (temporary.hpp): 32 random bytes in the file
// kTemporaryKeyFile of the user's private data folder, made the first time a temporary needs it. A key file that is not
// a regular file of this user's, closed to everyone else, is refused: whoever could read or change the key could forge
// what it proves.
//
// A folder shared with other programs, machines or users (an address book) names its temporaries with a key of its own
// (BookKeys): whoever copies the folder learns a key that proves nothing outside its tree, and the user's own key is
// never written there.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/keyed_code.hpp"

namespace files {

inline constexpr const char* kTemporaryKeyFile = "temporary-names.key";

// The folder that holds the key: the data folder the program names at its start; until then, for any other user of this
// library, and for an empty path, $XDG_DATA_HOME/tessaline (by default ~/.local/share/tessaline). The key is read again
// from the folder named; one made for it is 0700.
void setTemporaryKeyFolder(std::filesystem::path folder);
std::filesystem::path temporaryKeyFolder();

// The key, made when there is none yet. Throws IoError naming the key file and the cause.
const CodeKey& temporaryKey();
// The key when there is one; nothing when none was ever made (so nothing can carry its codes) or it cannot be read.
const CodeKey* existingTemporaryKey() noexcept;

// The book's key file, in its top folder.
inline constexpr const char* kBookKeyFile = ".tessaline-book.key";

// The keys of the temporaries in a shared folder (the book), for the holder of the lock its writers write under. The
// book's own key is kept twice, each copy a file of this user's alone, written once whole, never rewritten, and durable
// before the first temporary named with the key: kBookKeyFile, and a record in the data folder (temporaryKeyFolder())
// found by the book's path and tried for that book alone. Losing either copy, or the user's key, leaves what it named
// provable; the lost copy is made again at the next save. A key file not this user's alone (another user's; on FAT) is
// neither trusted nor made: the record alone keeps the key. What older versions recorded in the lock file (a "book"
// line, the book's key in hexadecimal; before, the user's key in hexadecimal) is read, tried, moved out (the book's key
// into both copies, any other into the data folder alone, as a secret of the user's), and the lock file emptied once
// all of it is durable there.
class BookKeys {
public:
    // Reads the keys of the book open as `dirFd` (not owned) and named `book`, removes a second name a kill left of its
    // key file, and moves out what its lock file (open as `lockFd` at its start, not owned, locked, its one name
    // `lockName`) records. Never raises: what it cannot do is passed over, told.
    static BookKeys read(int dirFd, std::filesystem::path book, int lockFd, std::string_view lockName) noexcept;

    // Every key of the book: its own, and those recorded for it.
    const std::vector<CodeKey>& keys() const noexcept { return keys_; }
    // The book's own key: the one kept, else a new one, both its copies durable before it is returned. Throws IoError,
    // naming the file and the cause, when it cannot be kept.
    const CodeKey& ownKey();

    // A copy of a key not used or not made, and why, for the user; each told once.
    struct Notice { std::filesystem::path path; std::string reason; };
    std::vector<Notice> takeNotices() noexcept { return std::exchange(notices_, {}); }

private:
    BookKeys(int dirFd, std::filesystem::path book) : dirFd_(dirFd), book_(std::move(book)) {}
    // Makes sure `key` is recorded in the data folder and, as the book's `own`, in its key file.
    void keep(const CodeKey& key, bool own);
    void refuseKeyFile(const std::string& why);

    int dirFd_;
    std::filesystem::path book_;
    std::vector<CodeKey> keys_;
    std::optional<CodeKey> inBook_;  // the key in the book's key file
    bool keyFileRefused_ = false;    // there is one, but not this user's alone, or none can be made
    std::vector<std::pair<CodeKey, bool>> recorded_;  // in the data folder: the key, whether the book's own
    std::optional<CodeKey> own_;
    std::vector<Notice> notices_;
};

}  // namespace files
