#pragma once

#include "sqlite_db.hpp"

#include <filesystem>
#include <functional>

namespace companyfile {

// Creates a new SQLite database under a temporary name beside `out`, lets `fill` write it in one
// transaction and renames it to `out` once complete. Refuses an existing `out` unless
// `overwrite`; on failure the temporary file is removed and `out` is left as it was.
void writeDatabaseFile(const std::filesystem::path& out, bool overwrite,
                       const std::function<void(SqliteDb&)>& fill);

} // namespace companyfile
