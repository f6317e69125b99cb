/*
 * Builds the release text from the build's major, minor and patch numbers.
 */
#include "pages/release_text.hpp"

namespace pages {

std::string releaseText() {
    return "Release " + std::to_string(TESSALINE_VERSION_MAJOR) + "." + std::to_string(TESSALINE_VERSION_MINOR) +
           "." + std::to_string(TESSALINE_VERSION_PATCH);
}

}  // namespace pages
