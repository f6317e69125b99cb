#pragma once
// FileWatch: tells, without looking the path up again, that a file may no longer be the one
// its path names. The kernel reports to one inotify instance of the process every unlink or
// rename of the watched file (its link count or name changes), its deletion and changes of
// its attributes; the watch counts them. A holder that identified the path while the count
// was n knows that the path still names the file for as long as the count stays n. Reading
// the count costs no system call while nothing happened (see notify::InotifyQueue for what
// that guarantees across threads).
//
// Where the kernel cannot watch (no inotify instance or watch to be had), or the path named
// another file by the time the watch began, there is no count: the holder must look the path
// up every time, never trusting a wrong "unchanged". A rename of a folder above the file is
// not seen.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dao {

class FileWatch {
public:
    // Watches the file at `path`, which the caller has identified as (dev, ino).
    FileWatch(const std::string& path, dev_t dev, ino_t ino);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // How many events the file has had since the watch began; nullopt when not watching.
    std::optional<uint64_t> events();

private:
    void release() noexcept;
    int wd_ = -1;                       // -1: not watching
    const uint64_t* events_ = nullptr;  // this watch's count, kept by the process's instance
};

}  // namespace dao
