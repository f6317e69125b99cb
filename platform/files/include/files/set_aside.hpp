#pragma once
// Moving another program's file to a set-aside name of its own (temporary_names.hpp: "." stem
// ".kept-" random), which no recovery acts on again: a version parked under a temporary's name
// that lost its name to a newer one, or a file that is no usable contact where a contact is saved.

#include <string>
#include <string_view>

namespace files {

// Renames the entry `name` in the directory open as `dir` to a free set-aside name of `stem`'s,
// never over another entry, and returns its name then: the set-aside name, or `name` where none
// could be had (no random bytes, or the system refused the rename).
std::string setAside(int dir, const std::string& name, std::string_view stem);

}  // namespace files
