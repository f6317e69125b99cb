/*
 * Owns one SQLite connection: exec runs literal SQL, while a Statement is prepared once and reused
 * through run for every row, reset after each step. Every failure goes through fail, which throws
 * instead of returning. A Statement holds a reference to its SqliteDb and must be destroyed before
 * it.
 */
#include "sqlite_db.hpp"

#include "companyfile/generate.hpp"

#include <sqlite3.h>

namespace companyfile {

SqliteDb::SqliteDb(const std::filesystem::path& file) : file_(file)
{
    const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                                   nullptr);
    if (rc != SQLITE_OK)
        fail("cannot create the database");
}

SqliteDb::~SqliteDb()
{
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
}

void SqliteDb::fail(const std::string& what) const
{
    const char* detail = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    throw GenerationError(what + " (" + file_.string() + "): " + detail);
}

void SqliteDb::exec(const std::string& sql)
{
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("statement failed: " + sql.substr(0, 80));
}

void SqliteDb::close()
{
    // If sqlite3_close fails, for instance while a Statement is still unfinalised, fail throws
    // before db_ is cleared, so the destructor's sqlite3_close_v2 still releases the handle.
    if (db_ != nullptr && sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close the database");
    db_ = nullptr;
}

SqliteDb::Statement::Statement(SqliteDb& db, const std::string& sql) : db_(db), sql_(sql)
{
    if (sqlite3_prepare_v2(db_.db_, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        db_.fail("cannot prepare: " + sql.substr(0, 80));
}

SqliteDb::Statement::~Statement() { sqlite3_finalize(stmt_); }

void SqliteDb::Statement::run(const Row& row)
{
    int index = 1;
    for (const Value& value : row) {
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(stmt_, index, *number);
        else if (const auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt_, index);
        if (rc != SQLITE_OK)
            db_.fail("cannot bind parameter " + std::to_string(index) + " of: " + sql_.substr(0, 80));
        ++index;
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE)
        db_.fail("insert failed: " + sql_.substr(0, 80));
    sqlite3_reset(stmt_);
    // Clearing the bindings binds parameters a shorter next row leaves out to NULL instead of old
    // values.
    sqlite3_clear_bindings(stmt_);
}

} // namespace companyfile
