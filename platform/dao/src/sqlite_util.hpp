#pragma once
// Thin RAII over the SQLite C interface for the catalog and schema code, and the mapping of
// SQLite's failures onto Jet's error numbers.

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "jet_sql.hpp"

namespace dao::sqlite {

// A prepared statement, finalized on destruction. Binding and stepping raise on failure.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, int64_t number);
    bool step();  // true while a row is available
    void run();   // steps to the end
    std::string text(int column) const;
    int64_t number(int column) const;
    bool isNull(int column) const;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL that the layer itself wrote (schema, catalog, transactions). Failures raise
// through raiseFromSqlite with the given source.
void exec(sqlite3* db, const std::string& sql, const char* source);

// Raises the Jet error that matches SQLite's failure `rc` on `db`, for the statement
// `jetSql` of the given kind (the text the caller sent, for the syntax messages).
[[noreturn]] void raiseFromSqlite(sqlite3* db, int rc, const char* source, const std::string& jetSql = "",
                                  jet::StatementKind kind = jet::StatementKind::Other);

}  // namespace dao::sqlite
