/*
 * Builds IoError messages from what failed, the quoted path and the error's text, keeping the
 * error number.
 */
#include "files/io_error.hpp"

#include <string>

#include "files/open.hpp"

namespace files {

IoError::IoError(std::string_view what, const std::filesystem::path& path, int error)
    : std::runtime_error(std::string(what) + " \"" + path.string() + "\": " + errorText(error)), error_(error) {}

// Without a path the message reads "what: text".
IoError::IoError(std::string_view what, int error)
    : std::runtime_error(std::string(what) + ": " + errorText(error)), error_(error) {}

}  // namespace files
