#include "files/io_error.hpp"

#include <cstring>
#include <string>

namespace files {

IoError::IoError(std::string_view what, const std::filesystem::path& path, int error)
    : std::runtime_error(std::string(what) + " \"" + path.string() + "\": " + std::strerror(error)), error_(error) {}

}  // namespace files
