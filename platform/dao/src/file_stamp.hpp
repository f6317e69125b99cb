#pragma once
// What one stat says of a file, as a cache's validator: the file a path names (device and
// inode) and its size, modification and change times. While a path gives the same stamp, it
// names the same file, unchanged as far as these tell; any change of the file's content,
// attributes, links or name moves its change time.

#include <sys/stat.h>

#include <optional>
#include <string>

namespace dao {

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    // The stamp of the file at `path` (symbolic links followed); nullopt when there is none,
    // or a folder.
    static std::optional<FileStamp> of(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
        return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }

    bool sameFile(const FileStamp& other) const { return dev == other.dev && ino == other.ino; }
    bool operator==(const FileStamp& other) const {
        return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

}  // namespace dao
