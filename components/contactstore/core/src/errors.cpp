/*
 * Turns I/O failures into FileAccess errors, either from an action, quoted path and errno text, or
 * from an exception's message.
 */
#include "contactstore/errors.hpp"

#include "files/open.hpp"

namespace contactstore {

void failIo(const std::string& what, const std::string& path, int errnoValue) {
    fail(err::FileAccess, what + " \"" + path + "\": " + files::errorText(errnoValue));
}

void failIo(const std::exception& fileError) { fail(err::FileAccess, fileError.what()); }

}  // namespace contactstore
