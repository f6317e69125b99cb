/*
 * Opens a file read-only, runs one SQL statement and returns every row as strings, with NULL kept
 * as nullopt; single and columnNames are built on readRows. An open or prepare failure throws
 * std::runtime_error naming the file or the statement, so a test stops with its cause.
 */
#pragma once
// Reads generated files back with the SQLite C API.

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace companyfile_test {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

inline Rows readRows(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    // Closed on failure as well, since SQLite may hand back a handle even when opening fails.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(sql + ": " + message);
    }
    Rows rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // A value is copied with its byte length, so zero bytes and bytes that are not UTF-8
            // stay whole.
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

inline std::string single(const std::filesystem::path& file, const std::string& sql)
{
    const Rows rows = readRows(file, sql);
    // Throws unless the result is exactly one row of one non-NULL value.
    if (rows.size() != 1 || rows[0].size() != 1 || !rows[0][0])
        throw std::runtime_error("expected one value from: " + sql);
    return *rows[0][0];
}

inline std::vector<std::string> columnNames(const std::filesystem::path& file, const std::string& table)
{
    std::vector<std::string> names;
    // table_info gives one row per column in declaration order, the name at index 1.
    for (const auto& row : readRows(file, "PRAGMA table_info(\"" + table + "\")"))
        names.push_back(row[1].value_or(""));
    return names;
}

} // namespace companyfile_test
