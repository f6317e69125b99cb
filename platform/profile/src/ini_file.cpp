#include "ini_file.hpp"

#include "files/file_stamp.hpp"
#include "files/io.hpp"
#include "files/lock.hpp"
#include "files/open.hpp"
#include "files/replace.hpp"
#include "files/system_calls.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile::detail {

namespace {

bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& file) {
    const files::UniqueFd in = files::openRegular(file.c_str(), O_RDONLY);
    if (!in) return std::nullopt;
    std::string content;
    if (files::readRest(in.get(), content) != 0) return std::nullopt;
    return content;
}

bool changeFile(const std::filesystem::path& file, const std::function<std::string(const std::string&)>& change) {
    for (;;) {
        bool created = false;
        // Opened for writing, as network file systems (NFS, SMB) lock only such a file; a file
        // that may not be written is refused all the same, below.
        files::UniqueFd locked = files::openRegular(file.c_str(), O_RDWR);
        if (!locked && errno == ENOENT) {
            locked = files::openRegular(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            if (!locked && errno == EEXIST) continue;
            created = static_cast<bool>(locked);
        }
        if (!locked) return false;
        if (files::lockFile(locked.get(), files::LockMode::Exclusive, files::LockWait::UntilFree) != 0) return false;
        // Looked at once locked: what another writer did before letting go counts.
        struct stat held{}, current{};
        if (files::sys().fstat(locked.get(), &held) != 0) return false;
        if (files::sys().fstatat(AT_FDCWD, file.c_str(), &current, 0) != 0 || !files::sameFile(held, current)) continue;  // replaced meanwhile

        auto undoCreation = [&] {
            if (created) files::sys().unlinkat(AT_FDCWD, file.c_str(), 0);
        };
        std::string content;
        if (isReadOnly(held) || files::sys().faccessat(AT_FDCWD, file.c_str(), W_OK, 0) != 0 || files::readRest(locked.get(), content) != 0) {
            undoCreation();
            return false;
        }
        try {
            files::replaceFile(file, change(content));
            return true;
        } catch (...) {
            undoCreation();
            return false;
        }
    }
}

}  // namespace profile::detail
