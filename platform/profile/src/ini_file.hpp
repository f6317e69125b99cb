#pragma once
// INI files on disk: whole-file reads, and changes made under an exclusive lock on the file
// and written by atomic replacement.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace profile::detail {

// The whole file; nullopt when it does not exist, is not a regular file or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);

// Replaces `file` (created when missing: "" before) with change(its content). Writers are
// serialised by flock on the file itself; one that locked a file another has meanwhile replaced
// starts again on the new one, so no change is lost. The content replaces `file` durably, keeping
// its permissions (files::replaceFile); a file without any write permission is read-only and left
// alone. False on any failure, nothing changed (a file this call created is removed again), and
// also when only the last sync of the folder failed (the content in place, not known durable).
bool changeFile(const std::filesystem::path& file, const std::function<std::string(const std::string&)>& change);

}  // namespace profile::detail
