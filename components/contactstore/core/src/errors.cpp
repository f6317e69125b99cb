#include "contactstore/errors.hpp"

#include <cstring>

namespace contactstore {

void failIo(const std::string& what, const std::string& path, int errnoValue) {
    fail(err::FileAccess, what + " \"" + path + "\": " + std::strerror(errnoValue));
}

void failIo(const std::exception& fileError) { fail(err::FileAccess, fileError.what()); }

}  // namespace contactstore
