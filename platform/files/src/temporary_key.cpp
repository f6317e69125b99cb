#include "files/temporary_key.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/home_folder.hpp"
#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/random.hpp"
#include "files/system_calls.hpp"
#include "rename_no_replace.hpp"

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

// Makes `folder` and the parents it lacks, each 0700 (the key is a secret).
void makePrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (sys().mkdirat(AT_FDCWD, made.c_str(), 0700) != 0 && errno != EEXIST) {
            throw IoError("Could not create the folder of the key of this user's temporaries", made, errno);
        }
    }
}

// The key in `file`: nullopt when there is none; throws when one is there but refused or unreadable.
std::optional<CodeKey> readKey(const std::filesystem::path& file) {
    struct stat st {};
    const UniqueFd fd = openRegular(file.c_str(), O_RDONLY | O_NOFOLLOW, 0, &st);
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        throw IoError("Could not open the key of this user's temporaries", file, errno);
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        throw IoError("Refused the key of this user's temporaries, which another user may read or change,", file, EPERM);
    }
    std::string text;
    text.reserve(CodeKey::kBytes + 1);
    if (const int error = readRest(fd.get(), text, CodeKey::kBytes)) {
        throw IoError("Could not read the key of this user's temporaries", file, error == EFBIG ? EINVAL : error);
    }
    if (text.size() != CodeKey::kBytes) {
        throw IoError("Could not read the key of this user's temporaries", file, EINVAL);
    }
    std::array<std::byte, CodeKey::kBytes> bytes{};
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return CodeKey(bytes);
}

// A new key in `file`: written and made durable under a name of its own, then given the key's
// name unless another process gave it one first (that key is then the key).
CodeKey makeKey(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    makePrivateFolders(folder);
    const UniqueFd dir = openDirectory(folder.c_str());
    if (!dir) throw IoError("Could not open the folder of the key of this user's temporaries", folder, errno);
    std::array<std::byte, CodeKey::kBytes> bytes{};
    randomBytes(bytes);
    const std::string draft = "." + file.filename().string() + "." + std::to_string(randomValue<std::uint32_t>());
    {
        UniqueFd out = openRegular(dir.get(), draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (!out) throw IoError("Could not create the key of this user's temporaries", folder / draft, errno);
        int error = writeAll(out.get(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (error == 0 && sys().fsync(out.get()) != 0) error = errno;
        if (error == 0) error = out.close();
        if (error != 0) {
            sys().unlinkat(dir.get(), draft.c_str(), 0);
            throw IoError("Could not write the key of this user's temporaries", folder / draft, error);
        }
    }
    const std::string name = file.filename().string();
    if (const int error = renameNoReplace(dir.get(), draft.c_str(), name.c_str())) {
        sys().unlinkat(dir.get(), draft.c_str(), 0);
        if (error != EEXIST) throw IoError("Could not put in place the key of this user's temporaries", file, error);
        if (std::optional<CodeKey> theirs = readKey(file)) return *theirs;
        throw IoError("Could not read the key of this user's temporaries", file, ENOENT);
    }
    if (sys().fsync(dir.get()) != 0) throw IoError("Could not flush the folder", folder, errno);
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

const CodeKey& temporaryKey() {
    Held& h = held();
    const std::filesystem::path folder = temporaryKeyFolder();
    if (folder.empty()) {
        throw IoError("Could not find the data folder for the key of this user's temporaries (no home folder is known)", ENOENT);
    }
    const std::filesystem::path file = folder / kTemporaryKeyFile;
    if (h.key && h.keyFile == file) return *h.key;
    std::optional<CodeKey> key = readKey(file);
    if (!key) key = makeKey(file);
    h.key = *key;
    h.keyFile = file;
    return *h.key;
}

const CodeKey* existingTemporaryKey() noexcept {
    Held& h = held();
    try {
        const std::filesystem::path folder = temporaryKeyFolder();
        if (folder.empty()) return nullptr;
        const std::filesystem::path file = folder / kTemporaryKeyFile;
        if (h.key && h.keyFile == file) return &*h.key;
        std::optional<CodeKey> key = readKey(file);
        if (!key) return nullptr;
        h.key = *key;
        h.keyFile = file;
        return &*h.key;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace files
