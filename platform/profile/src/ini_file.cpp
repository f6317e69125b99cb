#include "ini_file.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile::detail {

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool readAll(int fd, std::string& out) {
    char buffer[8192];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
}

bool writeAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Writes `content` beside `file` and renames it into place with `mode`.
bool replaceFile(const std::filesystem::path& file, const std::string& content, mode_t mode) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    Descriptor out{::mkostemp(temp.data(), O_CLOEXEC)};
    if (out.fd < 0) return false;
    const bool written = ::fchmod(out.fd, mode) == 0 && writeAll(out.fd, content) && ::fsync(out.fd) == 0;
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    Descriptor dir{openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& file) {
    Descriptor in{openRetrying(file.c_str(), O_RDONLY)};
    if (in.fd < 0) return std::nullopt;
    std::string content;
    if (!readAll(in.fd, content)) return std::nullopt;
    return content;
}

bool changeFile(const std::filesystem::path& file, const std::function<std::string(const std::string&)>& change) {
    for (;;) {
        bool created = false;
        Descriptor locked{openRetrying(file.c_str(), O_RDONLY)};
        if (locked.fd < 0 && errno == ENOENT) {
            locked.fd = openRetrying(file.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666);
            if (locked.fd < 0 && errno == EEXIST) continue;
            created = locked.fd >= 0;
        }
        if (locked.fd < 0) return false;
        int rc;
        do {
            rc = ::flock(locked.fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) return false;

        struct stat held{}, current{};
        if (::fstat(locked.fd, &held) != 0) return false;
        if (::stat(file.c_str(), &current) != 0 || !sameFile(held, current)) continue;  // replaced meanwhile

        auto undoCreation = [&] {
            if (created) ::unlink(file.c_str());
        };
        std::string content;
        if (isReadOnly(held) || ::access(file.c_str(), W_OK) != 0 || !readAll(locked.fd, content)) {
            undoCreation();
            return false;
        }
        std::string changed;
        try {
            changed = change(content);
        } catch (...) {
            undoCreation();
            return false;
        }
        if (!replaceFile(file, changed, held.st_mode & 07777)) {
            undoCreation();
            return false;
        }
        return true;
    }
}

}  // namespace profile::detail
