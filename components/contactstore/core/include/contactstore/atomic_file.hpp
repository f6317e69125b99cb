#pragma once
// Whole-file writes that are never seen half-done: the text goes to a hidden temporary file
// in the same directory, is flushed to disk, and is then renamed over the target; the
// directory is flushed too, so the new name survives a crash.

#include <filesystem>
#include <string_view>

namespace contactstore {

enum class WriteMode {
    Replace,    // the target may exist and is replaced
    CreateNew,  // the target must not exist; returns false (and writes nothing) when it does
};

// Raises err::FileAccess on failure, leaving the target as it was and no temporary behind.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, WriteMode mode);

// Reads a whole file; raises err::FileAccess on failure.
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace contactstore
