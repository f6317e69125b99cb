#pragma once
// The one owner of a file descriptor: it closes the descriptor when it goes, exactly once; and
// the calls that open a file and read or write it whole through one.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

namespace files {

class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // Closes the descriptor held (errors ignored: nothing can be done about them on a release
    // path) and holds `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes the descriptor now and reports how that went: 0, or the errno of a failed close.
    int close() noexcept;
    // Hands the descriptor over to the caller, who closes it.
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// open(path, flags | O_CLOEXEC, mode), made again while a signal interrupts it; on failure the
// owner holds nothing and errno says why.
UniqueFd openFile(const char* path, int flags, mode_t mode = 0);

// Appends the rest of the file open as `fd` to `out`, reading again where a signal interrupts;
// 0, or the errno of the read that failed.
int readRest(int fd, std::string& out);

// Writes all of `data` to the file open as `fd`, writing again where a signal interrupts or a
// write takes only part; 0, or the errno of the write that failed (EIO for one that wrote
// nothing).
int writeAll(int fd, std::string_view data);

}  // namespace files
