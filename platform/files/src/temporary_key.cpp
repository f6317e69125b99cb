#include "files/temporary_key.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "files/home_folder.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/private_folders.hpp"
#include "files/random.hpp"
#include "private_file.hpp"

namespace files {
namespace {

struct Held {
    std::optional<std::filesystem::path> folder;  // as set by the program
    std::filesystem::path keyFile;                // of the key held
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
    const std::filesystem::path file = folder / kTemporaryKeyFile;
    if (h.key && h.keyFile == file) return &*h.key;
    std::optional<CodeKey> key = readKey(file);
    if (!key && !make) return nullptr;
    h.key = key ? *key : makeKey(file);
    h.keyFile = file;
    return &*h.key;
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

}  // namespace files
