#include "ini_file.hpp"

#include "files/file_stamp.hpp"
#include "files/replace.hpp"
#include "files/unique_fd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile::detail {

namespace {

bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& file) {
    const files::UniqueFd in = files::openFile(file.c_str(), O_RDONLY);
    if (!in) return std::nullopt;
    std::string content;
    if (files::readRest(in.get(), content) != 0) return std::nullopt;
    return content;
}

bool changeFile(const std::filesystem::path& file, const std::function<std::string(const std::string&)>& change) {
    for (;;) {
        bool created = false;
        files::UniqueFd locked = files::openFile(file.c_str(), O_RDONLY);
        if (!locked && errno == ENOENT) {
            locked = files::openFile(file.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666);
            if (!locked && errno == EEXIST) continue;
            created = static_cast<bool>(locked);
        }
        if (!locked) return false;
        int rc;
        do {
            rc = ::flock(locked.get(), LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) return false;

        struct stat held{}, current{};
        if (::fstat(locked.get(), &held) != 0) return false;
        if (::stat(file.c_str(), &current) != 0 || !files::sameFile(held, current)) continue;  // replaced meanwhile

        auto undoCreation = [&] {
            if (created) ::unlink(file.c_str());
        };
        std::string content;
        if (isReadOnly(held) || ::access(file.c_str(), W_OK) != 0 || files::readRest(locked.get(), content) != 0) {
            undoCreation();
            return false;
        }
        try {
            files::replaceFile(file, change(content), held.st_mode & 07777);
            return true;
        } catch (...) {
            undoCreation();
            return false;
        }
    }
}

}  // namespace profile::detail
