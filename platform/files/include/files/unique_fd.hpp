#pragma once
// The one owner of a file descriptor: it closes the descriptor when it goes, exactly once.
// Descriptors are made by open.hpp; what is read and written through one, by io.hpp.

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

}  // namespace files
