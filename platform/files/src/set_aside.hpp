#pragma once
// Moving another program's file out of a temporary's name to a set-aside name of its own
// (temporary_names.hpp: "." stem ".kept-" random), which no recovery acts on again.

#include <string>
#include <string_view>

namespace files {

// Renames the entry `name` in the directory open as `dir` to a free set-aside name of `stem`'s,
// never over another entry, and returns its name then: the set-aside name, or `name` where none
// could be had (no random bytes, or the system refused the rename).
std::string setAside(int dir, const std::string& name, std::string_view stem);

}  // namespace files
