#pragma once
// The failure of a file operation of this library: what failed, on which path, and the system's
// own text for the cause. Callers turn it into their own error kind where they report it.

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace files {

class IoError : public std::runtime_error {
public:
    // what() is `what` "`path`": the text of `error` (an errno, or open.hpp's kNotRegularFile).
    IoError(std::string_view what, const std::filesystem::path& path, int error);
    // what() is `what`: the text of `error`, for a failure that concerns no path.
    IoError(std::string_view what, int error);
    int error() const noexcept { return error_; }

private:
    int error_;
};

}  // namespace files
