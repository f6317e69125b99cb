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

// Replaces `file` with change(its content) ("" when it does not exist yet, in which case it is
// created). Writers are serialised by flock on the file itself; a writer that locked a file
// another writer has meanwhile replaced starts again on the new one, so no change is lost.
// The new content replaces `file` durably, with the old file's permissions
// (files::replaceFile). A file without any write permission counts as read-only and is left
// alone. False on any failure, with nothing changed (a file this call
// created is removed again), except when only the last sync of the folder failed: the new
// content is then in place but not known to be durable, which is a failure all the same.
bool changeFile(const std::filesystem::path& file, const std::function<std::string(const std::string&)>& change);

}  // namespace profile::detail
