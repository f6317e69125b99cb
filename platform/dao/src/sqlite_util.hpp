#pragma once
// Owned SQLite handles, a thin statement class for the catalog and schema code, and the mapping
// of SQLite's failures onto Jet's error numbers.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "jet_sql.hpp"

namespace dao::sqlite {

// A connection closes and a statement is finalised when its owner lets go of it. A connection
// outlives its statements by declaration order where both are members of one class (a
// statement finalised after its connection closed would keep the connection alive).
struct CloseConnection {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Resets a statement and clears its bindings as the scope ends: between uses it holds no read
// lock and no bound value.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// A prepared statement. Binding and stepping raise on failure.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, int64_t number);
    bool step();  // true while a row is available
    void run();   // steps to the end
    std::string text(int column) const;
    int64_t number(int column) const;
    bool isNull(int column) const;
    sqlite3_stmt* get() const { return stmt_.get(); }

private:
    sqlite3* db_;
    StatementHandle stmt_;
};

// The path of the file a connection works on ("" for none), for naming it in errors.
std::string fileOf(sqlite3* db);

// Runs SQL that the layer itself wrote (schema, catalog, transactions). Failures raise
// through raiseFromSqlite with the given source.
void exec(sqlite3* db, const std::string& sql, const char* source);

// Raises the Jet error that matches SQLite's failure `rc` on `db`, for the statement
// `jetSql` of the given kind (the text the caller sent, for the syntax messages). A full disk
// (3026) and an I/O error (3043) name the file and, for the latter, the system's error.
[[noreturn]] void raiseFromSqlite(sqlite3* db, int rc, const char* source, const std::string& jetSql = "",
                                  jet::StatementKind kind = jet::StatementKind::Other);

}  // namespace dao::sqlite
