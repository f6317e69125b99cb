#include "files/temporary_key.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "files/home_folder.hpp"
#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/private_folders.hpp"
#include "files/random.hpp"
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

std::optional<CodeKey> keyIn(const std::string& text) {
    if (text.size() != CodeKey::kBytes) return std::nullopt;
    std::array<std::byte, CodeKey::kBytes> bytes{};
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return CodeKey(bytes);
}

std::string_view secretText(const CodeKey& key) {
    return {reinterpret_cast<const char*>(key.secret().data()), key.secret().size()};
}

// The key in `file`: nullopt when there is none; throws when one is there but refused or unreadable.
std::optional<CodeKey> readKey(const std::filesystem::path& file) {
    const PrivateFileRead read = readPrivateFile(AT_FDCWD, file.c_str(), CodeKey::kBytes);
    switch (read.outcome) {
        case PrivateFileRead::Outcome::Absent: return std::nullopt;
        case PrivateFileRead::Outcome::NotPrivate:
            throw IoError("Refused the key of this user's temporaries, which another user may read or change,", file, EPERM);
        case PrivateFileRead::Outcome::Failed:
            throw IoError("Could not read the key of this user's temporaries", file, read.error == EFBIG ? EINVAL : read.error);
        case PrivateFileRead::Outcome::Read: break;
    }
    std::optional<CodeKey> key = keyIn(read.text);
    if (!key) throw IoError("Could not read the key of this user's temporaries", file, EINVAL);
    return key;
}

// A new key in `file`, unless another process gave it one first (that key is then the key).
CodeKey makeKey(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    makePrivateFolders(folder, "Could not create the folder of the key of this user's temporaries");
    const UniqueFd dir = openDirectory(folder.c_str());
    if (!dir) throw IoError("Could not open the folder of the key of this user's temporaries", folder, errno);
    std::array<std::byte, CodeKey::kBytes> bytes{};
    randomBytes(bytes);
    const CodeKey key(bytes);
    switch (writeNewPrivateFile(dir.get(), folder, file.filename().string(), secretText(key),
                                "Could not write the key of this user's temporaries")) {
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
    if (folder.empty()) {
        if (!make) return nullptr;
        throw IoError("Could not find the data folder for the key of this user's temporaries (no home folder is known)", ENOENT);
    }
    // Asked before every save: the held key answers while its folder is the one named now, told by
    // the folder's text (path's own == walks the paths element by element).
    if (h.key && h.keyFolder.native() == folder.native()) return &*h.key;
    const std::filesystem::path file = folder / kTemporaryKeyFile;
    std::optional<CodeKey> key = readKey(file);
    if (!key && !make) return nullptr;
    h.key = key ? *key : makeKey(file);
    h.keyFolder = folder;
    return &*h.key;
}

// A record: the key's 32 bytes in hexadecimal, and a line end.
constexpr std::size_t kRecordLength = 2 * CodeKey::kBytes + 1;
// More than this is no file of records (a record for each of 16,384 keys).
constexpr std::size_t kMostRecords = std::size_t{1} << 20;

std::string recordOf(const CodeKey& key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(kRecordLength);
    for (const std::byte b : key.secret()) {
        line += kHex[std::to_integer<unsigned>(b) >> 4];
        line += kHex[std::to_integer<unsigned>(b) & 15];
    }
    line += '\n';
    return line;
}

std::optional<CodeKey> keyOfRecord(std::string_view line) {
    if (line.size() != kRecordLength - 1) return std::nullopt;
    std::array<std::byte, CodeKey::kBytes> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        for (const char c : line.substr(2 * i, 2)) {
            if (c >= '0' && c <= '9') {
                value = value * 16 + static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
            } else {
                return std::nullopt;
            }
        }
        bytes[i] = std::byte(value);
    }
    return CodeKey(bytes);
}

}  // namespace

void setTemporaryKeyFolder(std::filesystem::path folder) {
    held().key.reset();
    if (folder.empty()) {
        held().folder.reset();
    } else {
        held().folder = std::move(folder);
    }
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

KeyRecords KeyRecords::read(int fd, int dirFd, std::filesystem::path path) noexcept {
    KeyRecords out(fd, dirFd, std::move(path));
    try {
        struct stat st {};
        if (sys().fstat(fd, &st) != 0) {
            out.refused_ = "it could not be looked at: " + errorText(errno);
            return out;
        }
        if (!privateToThisUser(st)) {
            out.refused_ = "it is another user's, or others may read or change it";
            return out;
        }
        std::string text;
        if (const int error = readRest(fd, text, kMostRecords)) {
            out.refused_ = error == EFBIG ? "it holds more than records" : "it could not be read: " + errorText(error);
            return out;
        }
        out.endsInALine_ = text.empty() || text.back() == '\n';
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            // A line that is no record (one a crash cut short) is passed over.
            if (std::optional<CodeKey> key = keyOfRecord(std::string_view(text).substr(start, end - start))) {
                if (!out.holds(*key)) out.keys_.push_back(*key);
            }
            start = end + 1;
        }
    } catch (...) {
        out.keys_.clear();
        out.refused_ = "out of memory";
    }
    return out;
}

bool KeyRecords::holds(const CodeKey& key) const noexcept {
    return std::any_of(keys_.begin(), keys_.end(), [&](const CodeKey& k) { return k.secret() == key.secret(); });
}

bool KeyRecords::add(const CodeKey& key) {
    if (!refused_.empty()) return false;
    if (holds(key)) return true;
    const std::string line = (endsInALine_ ? "" : "\n") + recordOf(key);
    if (const int error = writeAll(fd_, line)) throw IoError("Could not record the key of this user's temporaries in", path_, error);
    endsInALine_ = true;
    if (sys().fsync(fd_) != 0) throw IoError("Could not record the key of this user's temporaries in", path_, errno);
    // The file may be as new as the lock it holds: its entry is made durable too, once.
    if (keys_.empty() && sys().fsync(dirFd_) != 0) throw IoError("Could not flush the folder", path_.parent_path(), errno);
    keys_.push_back(key);
    return true;
}

}  // namespace files
