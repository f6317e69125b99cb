#include "files/temporary_key.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "files/hex.hpp"
#include "files/home_folder.hpp"
#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/listing.hpp"
#include "files/open.hpp"
#include "files/private_folders.hpp"
#include "files/random.hpp"
#include "files/read_file.hpp"
#include "files/system_calls.hpp"
#include "private_file.hpp"

namespace files {
namespace {

struct Held {
    std::optional<std::filesystem::path> folder;  // as set by the program
    std::filesystem::path keyFolder;              // of the key held
    std::optional<CodeKey> key;
};

Held& held() {
    static Held h;
    return h;
}

std::optional<CodeKey> keyIn(std::string_view text) {
    if (text.size() != CodeKey::kBytes) return std::nullopt;
    std::array<std::byte, CodeKey::kBytes> bytes{};
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return CodeKey(bytes);
}

std::string_view secretText(const CodeKey& key) {
    return {reinterpret_cast<const char*>(key.secret().data()), key.secret().size()};
}

// The key in the file `name` of the directory open as `dirFd` (AT_FDCWD: a path), its last stat in `st`;
// else none, and `error` says why: ENOENT (no file), EPERM (not this user's alone: refused), EINVAL ...
std::optional<CodeKey> readKeyFile(int dirFd, const char* name, int& error, struct stat& st) {
    const FileContents read = readRegularFile(dirFd, name, CodeKey::kBytes, std::nullopt, &st);
    error = (read.error == 0 || read.error == EFBIG) && !privateToThisUser(st) ? EPERM : read.error == EFBIG ? EINVAL : read.error;
    std::optional<CodeKey> key = error == 0 ? keyIn(read.text) : std::nullopt;
    if (!key && error == 0) error = EINVAL;
    return key;
}

// The key in `file`: nullopt when there is none; throws when one is there but refused or unreadable.
std::optional<CodeKey> readKey(const std::filesystem::path& file) {
    int error = 0;
    struct stat st {};
    std::optional<CodeKey> key = readKeyFile(AT_FDCWD, file.c_str(), error, st);
    if (error == EPERM) throw IoError("Refused the key of this user's temporaries, which another user may read or change,", file, EPERM);
    if (error != 0 && error != ENOENT) throw IoError("Could not read the key of this user's temporaries", file, error);
    return key;
}

CodeKey randomKey() { return CodeKey(randomValue<std::array<std::byte, CodeKey::kBytes>>()); }

// Writes the new private file `name` (writeNewPrivateFile) in `folder`, made when missing.
NewPrivateFile writeInFolder(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                             std::string_view what) {
    if (folder.empty()) throw IoError(std::string(what) + " the data folder (no home folder is known)", ENOENT);
    makePrivateFolders(folder, what);
    const UniqueFd dir = openDirectory(folder.c_str());
    if (!dir) throw IoError(what, folder, errno);
    return writeNewPrivateFile(dir.get(), folder, name, bytes, what);
}

// A new key in `file`, unless another process gave it one first (that key is then the key).
CodeKey makeKey(const std::filesystem::path& file) {
    const CodeKey key = randomKey();
    switch (writeInFolder(file.parent_path(), file.filename().string(), secretText(key),
                          "Could not write the key of this user's temporaries in")) {
        case NewPrivateFile::Written: return key;
        case NewPrivateFile::NotPrivateHere:
            throw IoError("Refused to write the key of this user's temporaries where another user may read or change it,",
                          file, EPERM);
        case NewPrivateFile::Taken: break;
    }
    if (std::optional<CodeKey> theirs = readKey(file)) return *theirs;
    throw IoError("Could not read the key of this user's temporaries", file, ENOENT);
}

// The key held for the folder named now, read or (when `make`) made when it is not held yet;
// null when there is none and it is not to be made.
const CodeKey* keyOfTheFolder(bool make) {
    Held& h = held();
    const std::filesystem::path folder = temporaryKeyFolder();
    if (folder.empty() && !make) return nullptr;  // else the key cannot be made, told
    // Asked before every save: the held key answers while its folder is the one named now, told by
    // the folder's text (path's own == walks the paths element by element).
    if (h.key && h.keyFolder.native() == folder.native()) return &*h.key;
    const std::filesystem::path file = folder / kTemporaryKeyFile;
    std::optional<CodeKey> key = folder.empty() ? std::nullopt : readKey(file);
    if (!key && !make) return nullptr;
    h.key = key ? *key : makeKey(file);
    h.keyFolder = folder;
    return &*h.key;
}

// A record: "book " and the book's own key in hexadecimal, or (as an older version wrote them
// into the lock file) another key of the user's alone; in the lock file, each on a line.
constexpr std::string_view kOwnRecord = "book ";
constexpr std::size_t kHexLength = 2 * CodeKey::kBytes;
// More than this is no file of records (a record for each of some 15,000 keys).
constexpr std::size_t kMostRecords = std::size_t{1} << 20;

}  // namespace

void setTemporaryKeyFolder(std::filesystem::path folder) {
    held().key.reset();
    held().folder = folder.empty() ? std::nullopt : std::optional(std::move(folder));
}

std::filesystem::path temporaryKeyFolder() {
    if (held().folder) return *held().folder;
    return userDataFolder();
}

const CodeKey& temporaryKey() { return *keyOfTheFolder(true); }

const CodeKey* existingTemporaryKey() noexcept {
    try {
        return keyOfTheFolder(false);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// A record of a book's key in the data folder is named by codes of the book's path (under a key
// all know: they only find that book's records) and of the key, so that each is recorded once.
std::string recordName(const std::filesystem::path& book, const CodeKey* key) {
    const auto hex = [](std::uint64_t code) { return hexOf(std::as_bytes(std::span(&code, 1))); };
    return "book-" + hex(CodeKey({}).code(book.native())) + "-" + (key ? hex(key->code(kOwnRecord)) : "");
}

// Adds the records of `text`, one a line, to `records` (key, whether the book's own); false when a
// line is none an older version wrote (one blanked out, or cut short by a crash, is passed over).
bool readRecords(std::string_view text, std::vector<std::pair<CodeKey, bool>>& records) {
    bool onlyRecords = true;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const bool own = line.starts_with(kOwnRecord);
        const std::optional<std::string> bytes = bytesOfHex(own ? line.substr(kOwnRecord.size()) : line);
        if (const std::optional<CodeKey> key = bytes ? keyIn(*bytes) : std::nullopt) {
            records.emplace_back(*key, own);
        } else if (line.size() > kOwnRecord.size() + kHexLength || line.find_first_not_of(" bok0123456789abcdef") != line.npos) {
            onlyRecords = false;
        }
    }
    return onlyRecords;
}

constexpr const char* kNotPrivate = "it is another user's, or others may read or change it";

}  // namespace

BookKeys BookKeys::read(int dirFd, std::filesystem::path book, int lockFd, std::string_view lockName) noexcept {
    BookKeys out(dirFd, std::move(book));
    try {
        int error = 0;
        struct stat keyStat {};
        out.inBook_ = readKeyFile(dirFd, kBookKeyFile, error, keyStat);
        if (error != 0 && error != ENOENT) out.refuseKeyFile(error == EPERM ? kNotPrivate : "it holds no key that can be read: " + errorText(error));
        // A kill leaves the key file's draft (private_file.hpp) alone where it made no key file, else as
        // a second name of it: looked for there alone. Such a name goes (the file keeps its own; the
        // instant before the unlink is removal.hpp's); anything else so named proves nothing of ours.
        const std::string draft = "." + std::string(kBookKeyFile) + ".";
        Listing top;
        if (error == ENOENT || (out.inBook_ && keyStat.st_nlink > 1)) listDirectory(dirFd, top);
        for (const ListedEntry& entry : top.entries) {
            struct stat st {};
            if (!entry.name.starts_with(draft) || entry.name.find_first_not_of("0123456789", draft.size()) != entry.name.npos ||
                sys().fstatat(dirFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (out.inBook_ && sameFile(st, keyStat) && sys().unlinkat(dirFd, entry.name.c_str(), 0) == 0) continue;
            out.notices_.push_back({out.book_ / entry.name, "left as it is: named as a draft of the key file of this address book's "
                                                            "temporaries, and not removed as a second name of it"});
        }
        const std::filesystem::path data = temporaryKeyFolder();
        const UniqueFd dataFd = data.empty() ? UniqueFd() : openDirectory(data.c_str());
        Listing listing;
        if (dataFd) listDirectory(dataFd.get(), listing);
        for (const ListedEntry& entry : listing.entries) {
            if (!entry.name.starts_with(recordName(out.book_, nullptr))) continue;
            struct stat st {};
            const FileContents read = readRegularFile(dataFd.get(), entry.name.c_str(), kMostRecords, std::nullopt, &st);
            if (read.error == 0 && privateToThisUser(st)) {
                readRecords(read.text, out.recorded_);
            } else {
                out.notices_.push_back({data / entry.name, "not used as a record of this address book's key, as " +
                                                               (read.error ? errorText(read.error) : kNotPrivate)});
            }
        }
        // What an older version recorded in the lock file: moved out, and the lock file emptied.
        struct stat st {};
        std::string text;
        std::vector<std::pair<CodeKey, bool>> older;
        const bool onlyRecords = sys().fstat(lockFd, &st) == 0 && privateToThisUser(st) &&
                                 readRest(lockFd, text, kMostRecords) == 0 && readRecords(text, older);
        if (out.inBook_) out.keys_.push_back(*out.inBook_);
        for (const auto& records : {out.recorded_, older}) {
            for (const auto& [key, own] : records) out.keys_.push_back(key);
        }
        if (!onlyRecords || older.empty()) return out;
        for (const auto& [key, own] : older) out.keep(key, own);
        if (sys().ftruncate(lockFd, 0) == 0) sys().fsync(lockFd);  // else emptied the next time
    } catch (const IoError& e) {
        out.notices_.push_back({out.book_ / lockName, "the keys an older version recorded in it stay there: " + std::string(e.what())});
    } catch (...) {
        // Out of memory: a temporary no key read proves is left as it is, and named.
    }
    return out;
}

const CodeKey& BookKeys::ownKey() {
    if (own_) return *own_;
    const auto recorded = std::find_if(recorded_.begin(), recorded_.end(), [](const auto& r) { return r.second; });
    const CodeKey key = inBook_ ? *inBook_ : recorded != recorded_.end() ? recorded->first : randomKey();
    keep(key, true);
    return own_.emplace(key);
}

void BookKeys::keep(const CodeKey& key, bool own) {
    static constexpr const char* kWhat = "Could not keep the key of this address book's temporaries in";
    if (own && !inBook_ && !keyFileRefused_) {
        const NewPrivateFile made = writeNewPrivateFile(dirFd_, book_, kBookKeyFile, secretText(key), kWhat);
        if (made == NewPrivateFile::Taken) throw IoError(kWhat, book_ / kBookKeyFile, EEXIST);
        if (made == NewPrivateFile::Written) inBook_ = key;
        if (made == NewPrivateFile::NotPrivateHere) refuseKeyFile("this folder cannot keep a file private");
    }
    if (std::none_of(recorded_.begin(), recorded_.end(), [&](const auto& r) { return r.first == key; })) {
        const std::string name = recordName(book_, &key);
        const std::string line = (own ? std::string(kOwnRecord) : "") + hexOf(key.secret()) + "\n";
        // Taken: a record of that name, refused when read (and told), stays as it is.
        if (writeInFolder(temporaryKeyFolder(), name, line, kWhat) == NewPrivateFile::NotPrivateHere) {
            throw IoError(kWhat, temporaryKeyFolder() / name, EPERM);
        }
        recorded_.emplace_back(key, own);
    }
    keys_.push_back(key);
}

void BookKeys::refuseKeyFile(const std::string& why) {
    keyFileRefused_ = true;
    notices_.push_back({book_ / kBookKeyFile, "the key of this address book's temporaries is not kept in it, as " + why +
                                                  ": a save interrupted here is put right only with its record in \"" +
                                                  temporaryKeyFolder().string() + "\""});
}

}  // namespace files
