#pragma once
// Minimal RAII over the SQLite C API for the generators: one database, prepared statements
// bound from a row of values. Errors become GenerationError naming the statement and file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace companyfile {

struct Null {};
using Value = std::variant<Null, std::int64_t, std::string>;
using Row = std::vector<Value>;

class SqliteDb {
public:
    explicit SqliteDb(const std::filesystem::path& file); // creates the file
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void exec(const std::string& sql);
    // Closes the database; errors on close are reported (the destructor swallows them).
    void close();

    class Statement {
    public:
        Statement(SqliteDb& db, const std::string& sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        // Binds the row's values to the parameters in order, runs the statement, resets it.
        void run(const Row& row);

    private:
        SqliteDb& db_;
        sqlite3_stmt* stmt_ = nullptr;
        std::string sql_;
    };

private:
    [[noreturn]] void fail(const std::string& what) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

} // namespace companyfile
