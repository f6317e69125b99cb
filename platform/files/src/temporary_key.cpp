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
    struct stat st {};
    const FileContents read = readRegularFile(AT_FDCWD, file.c_str(), CodeKey::kBytes, std::nullopt, &st);
    if (read.error == ENOENT) return std::nullopt;
    if ((read.error == 0 || read.error == EFBIG) && !privateToThisUser(st)) {
        throw IoError("Refused the key of this user's temporaries, which another user may read or change,", file, EPERM);
    }
    if (read.error != 0) throw IoError("Could not read the key of this user's temporaries", file, read.error == EFBIG ? EINVAL : read.error);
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

// A record: "book " and the folder's own key in hexadecimal, or (as an older version wrote them)
// a key of the user's alone; and a line end.
constexpr std::string_view kOwnRecord = "book ";
constexpr std::size_t kHexLength = 2 * CodeKey::kBytes;
// More than this is no file of records (a record for each of some 15,000 keys).
constexpr std::size_t kMostRecords = std::size_t{1} << 20;

std::string hexOf(const CodeKey& key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(kHexLength);
    for (const std::byte b : key.secret()) {
        hex += kHex[std::to_integer<unsigned>(b) >> 4];
        hex += kHex[std::to_integer<unsigned>(b) & 15];
    }
    return hex;
}

std::optional<CodeKey> keyOfHex(std::string_view hex) {
    if (hex.size() != kHexLength) return std::nullopt;
    std::array<std::byte, CodeKey::kBytes> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        for (const char c : hex.substr(2 * i, 2)) {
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

bool sameKey(const CodeKey& a, const CodeKey& b) noexcept { return a.secret() == b.secret(); }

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
        const CodeKey* users = existingTemporaryKey();
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line = std::string_view(text).substr(start, end - start);
            // A line that is no record (one a crash cut short) is passed over.
            const bool own = line.starts_with(kOwnRecord);
            std::optional<CodeKey> key = keyOfHex(own ? line.substr(kOwnRecord.size()) : line);
            if (key && !own && users && sameKey(*key, *users)) {
                // The user's own key, as an older version recorded it: the key file proves what it
                // named. Blanked in place where the file can be written; else kept, and tried.
                const std::string blank(kHexLength, ' ');
                if (sys().pwrite(fd, blank.data(), blank.size(), static_cast<off_t>(start)) == static_cast<ssize_t>(kHexLength)) {
                    sys().fsync(fd);
                    key.reset();
                }
            }
            if (key) {
                auto at = std::find_if(out.keys_.begin(), out.keys_.end(), [&](const CodeKey& k) { return sameKey(k, *key); });
                if (at == out.keys_.end()) at = out.keys_.insert(at, *key);
                if (own && !out.own_) out.own_ = static_cast<std::size_t>(at - out.keys_.begin());
            }
            start = end + 1;
        }
    } catch (...) {
        out.keys_.clear();
        out.own_.reset();
        out.refused_ = "out of memory";
    }
    return out;
}

void KeyRecords::append(const std::string& lines) {
    const std::string text = (endsInALine_ ? "" : "\n") + lines;
    if (const int error = writeAll(fd_, text)) throw IoError("Could not record the key of this folder's temporaries in", path_, error);
    endsInALine_ = true;
    if (sys().fsync(fd_) != 0) throw IoError("Could not record the key of this folder's temporaries in", path_, errno);
    // The file may be as new as the lock it holds: its entry is made durable too.
    if (sys().fsync(dirFd_) != 0) throw IoError("Could not flush the folder", path_.parent_path(), errno);
}

const CodeKey* KeyRecords::ownKey() {
    if (!refused_.empty()) return nullptr;
    if (own_) return &keys_[*own_];
    std::array<std::byte, CodeKey::kBytes> bytes{};
    randomBytes(bytes);
    const CodeKey key(bytes);
    append(std::string(kOwnRecord) + hexOf(key) + "\n");
    keys_.push_back(key);
    own_ = keys_.size() - 1;
    return &keys_[*own_];
}

void KeyRecords::recordIn(int fd) {
    fd_ = fd;
    endsInALine_ = true;
    std::string lines;
    for (std::size_t i = 0; i < keys_.size(); ++i) lines += (own_ == i ? std::string(kOwnRecord) : "") + hexOf(keys_[i]) + "\n";
    if (!lines.empty()) append(lines);
}

}  // namespace files
