/*
 * Works out where the contacts folder lives: the TESSALINE_CONTACTS path exactly as given, else
 * tessaline/contacts under XDG_DATA_HOME, else under HOME's .local/share. If none of these is set,
 * it fails with a file-access error.
 */
#include "contactstore/contacts_location.hpp"

#include <cstdlib>
#include <string>

#include "contactstore/errors.hpp"

namespace contactstore {
namespace {

const char* nonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both count as absent.
    return v && *v ? v : nullptr;
}

}  // namespace

std::filesystem::path defaultContactsPath() {
    if (const char* explicitPath = nonEmptyEnv("TESSALINE_CONTACTS")) return explicitPath;
    std::filesystem::path dataHome;
    // A relative XDG_DATA_HOME is passed over, so the lookup falls through to HOME.
    if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
        dataHome = xdg;
    } else if (const char* home = nonEmptyEnv("HOME")) {
        dataHome = std::filesystem::path(home) / ".local" / "share";
    } else {
        fail(err::FileAccess, "Cannot place the contacts folder: TESSALINE_CONTACTS, XDG_DATA_HOME and HOME are all unset");
    }
    return dataHome / "tessaline" / "contacts";
}

}  // namespace contactstore
