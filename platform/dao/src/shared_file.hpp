#pragma once
// One open workspace file: the single SQLite handle that every Database object opened on the
// same file in this process shares, with its functions and collation registered, its
// prepared-statement cache and its part in the default workspace's transactions.
//
// Handles are found by path and file identity: a file deleted and made anew at the same path
// gets a handle of its own. A handle closes when the last Database (or transaction) that
// uses it lets go of it.

#include <sqlite3.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "jet_sql.hpp"
#include "result_set.hpp"

namespace dao {

class SharedFile {
public:
    // Creates a new workspace file (3204 when one exists, 3044 for a missing folder).
    static std::shared_ptr<SharedFile> create(const std::string& path, const std::string& locale);
    // Opens an existing one and checks the password (3024, 3343, 3031, 3051).
    static std::shared_ptr<SharedFile> open(const std::string& path, const std::string& password);

    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    sqlite3* db() const { return db_; }
    const std::string& path() const { return path_; }

    // Runs one user statement (INSERT, UPDATE or DELETE); returns the rows it changed.
    int32_t execute(const std::string& jetSql, const char* source);
    // Runs one user SELECT and fetches every row.
    ResultSet query(const std::string& jetSql, const char* source);

    // Work on the catalog and schema, which user statements may not touch.
    template <class F>
    decltype(auto) internal(F&& body) {
        struct Guard {
            SharedFile& f;
            bool was;
            ~Guard() { f.internal_ = was; }
        } guard{*this, internal_};
        internal_ = true;
        return body();
    }
    // Runs `body` inside a savepoint: all of it or nothing.
    template <class F>
    void atomically(F&& body) {
        internal([&] { exec("SAVEPOINT jet_atomic"); });
        try {
            body();
        } catch (...) {
            internal([&] {
                sqlite3_exec(db_, "ROLLBACK TO jet_atomic; RELEASE jet_atomic", nullptr, nullptr, nullptr);
            });
            throw;
        }
        internal([&] { exec("RELEASE jet_atomic"); });
    }
    void exec(const std::string& sql);  // internal SQL

    // The workspace's transaction levels on this file.
    int transactionLevel() const { return level_; }
    void beginLevel();
    void commitLevel();
    void rollbackLevel();

    // Drops every cached statement (after schema changes the cache would only re-prepare).
    void clearStatementCache();

    // The password hash stored in the file's catalog (catalog::passwordHash), read through a
    // statement prepared once per handle: every open of the file checks the password.
    std::optional<std::string> storedPasswordHash();

private:
    SharedFile(std::string path, sqlite3* db);
    static int authorize(void* self, int action, const char* a, const char* b, const char* dbName, const char* trigger);

    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        jet::StatementKind kind = jet::StatementKind::Empty;
    };
    Prepared prepare(const std::string& jetSql, const char* source);

    std::string path_;
    sqlite3* db_;
    bool internal_ = false;
    int level_ = 0;

    // Least recently used first; the map points into the list.
    using CacheEntry = std::pair<std::string, Prepared>;
    std::list<CacheEntry> lru_;
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> cache_;
    static constexpr size_t kCacheSize = 64;

    sqlite3_stmt* passwordQuery_ = nullptr;
};

}  // namespace dao
