/*
 * Moves an entry to a random set-aside name of its stem without replacing anything, trying up to
 * eight names before keeping the entry's own.
 */
#include "files/set_aside.hpp"

#include <cerrno>
#include <cstdint>

#include "rename_no_replace.hpp"
#include "files/temporary_names.hpp"

namespace files {

std::string setAside(int dir, const std::string& name, std::string_view stem) {
    // A name taken costs one more try.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string aside;
        try {
            aside = names::setAside(stem, names::randomCode());
        } catch (...) {
            break;
        }
        const int error = renameNoReplace(dir, name.c_str(), aside.c_str());
        if (error == 0) return aside;
        // Only a taken name earns another try; any other error ends the tries, and the entry keeps
        // its name.
        if (error != EEXIST) break;
    }
    return name;
}

}  // namespace files
