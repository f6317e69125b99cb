/*
 * Wraps SQLite's C interface for the catalog and schema code and turns its failures into Jet or VB
 * errors. Statement prepares, binds, steps and reads columns, and exec runs a whole script. Every
 * failing call in either ends in raiseFromSqlite, which reads the connection's message and result
 * code and raises the first matching error. Constraint messages labelled "jet<number>|T.F" go
 * through raiseLabelled. Syntax messages go through raiseSyntax, which picks the error by the kind
 * of statement the caller sent.
 */
#include "sqlite_util.hpp"

#include "catalog.hpp"
#include "jet_errors.hpp"
#include "vb/error.hpp"

namespace dao::sqlite {
namespace {

// SQLite keeps process-wide statistics of its memory under a global mutex taken on every
// allocation (a staged card makes hundreds) unless told otherwise before it first initializes.
// Nothing here reads them or sets a heap limit (which needs them), so they are switched off as the
// library loads; should SQLite already be running (the call then fails), only speed differs.
[[maybe_unused]] const int kMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// "T.F" from a constraint name of the form "jet<number>|T.F".
std::string subjectOf(const std::string& name) {
    // With no bar the subject is empty: "jet3317|Orders.Qty" gives "Orders.Qty", "jet3317" gives
    // "".
    const size_t bar = name.find('|');
    return bar == std::string::npos ? "" : name.substr(bar + 1);
}

// A constraint or trigger refusal that the schema labelled "jet<number>|<table>.<field>".
[[noreturn]] void raiseLabelled(sqlite3* db, const std::string& label, const char* source) {
    int number = 0;
    try {
        // stoi reads the digits after "jet" and stops at the bar, so "jet3317|Orders.Qty" gives
        // 3317. A label with no digits there, or too many, throws, and the raw label is then
        // reported as a reserved error.
        number = std::stoi(label.substr(3));
    } catch (...) {
        jet::raise(jet::kReservedError, source, label);
    }
    const std::string subject = subjectOf(label);
    if (number == jet::kValidationRule) {
        const size_t dot = subject.find('.');
        // The subject is split at its first dot into table and field, and the text stored for that
        // field's rule becomes the message.
        std::string text = catalog::validationText(db, subject.substr(0, dot), subject.substr(dot + 1));
        if (text.empty()) text = "One or more values are prohibited by the validation rule set for '" + subject + "'.";
        jet::raise(number, source, text);
    }
    // Any other labelled number is raised with "T.F" as its argument.
    jet::raise(number, source, subject);
}

[[noreturn]] void raiseSyntax(jet::StatementKind kind, const std::string& jetSql, const char* source) {
    switch (kind) {
        case jet::StatementKind::Insert: jet::raise(jet::kSyntaxInInsert, source);
        case jet::StatementKind::Update: jet::raise(jet::kSyntaxInUpdate, source);
        case jet::StatementKind::Select: jet::raise(jet::kSyntaxInSelect, source);
        // Only a DELETE carries text: the WHERE expression of the statement the caller sent.
        case jet::StatementKind::Delete: jet::raise(jet::kSyntaxInExpression, source, jet::whereExpression(jetSql));
        default: jet::raise(jet::kInvalidSqlStatement, source);
    }
}

}  // namespace

std::string fileOf(sqlite3* db) {
    // A null connection, or one with no file name for "main", gives "".
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? name : "";
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    // The handle is owned before the result is checked, so whatever prepare left is finalised when
    // the raise leaves the constructor.
    stmt_.reset(raw);
    if (rc != SQLITE_OK) raiseFromSqlite(db, rc, jet::kDatabase);
}
Statement& Statement::bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so `text` may go away before the statement is
    // stepped.
    sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}
Statement& Statement::bind(int index, int64_t number) {
    sqlite3_bind_int64(stmt_.get(), index, number);
    return *this;
}
bool Statement::step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any code but ROW or DONE raises with the connection's message.
    raiseFromSqlite(db_, rc, jet::kDatabase);
}
void Statement::run() {
    // Rows are stepped through and dropped. This suits statements run only for their effect.
    while (step()) {
    }
}
std::string Statement::text(int column) const {
    // The text is fetched before its byte count, so the count is of the UTF-8 form. A NULL column
    // gives the same empty string as empty text, and isNull tells them apart.
    const unsigned char* p = sqlite3_column_text(stmt_.get(), column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)))
             : std::string();
}
int64_t Statement::number(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }

void exec(sqlite3* db, const std::string& sql, const char* source) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message is freed at once. raiseFromSqlite reads the same error again through
    // sqlite3_errmsg.
    sqlite3_free(message);
    if (rc != SQLITE_OK) raiseFromSqlite(db, rc, source);
}

void raiseFromSqlite(sqlite3* db, int rc, const char* source, const std::string& jetSql, jet::StatementKind kind) {
    // Without a connection only SQLite's generic text for the code is known, so the message-based
    // cases below rarely match.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The extended code keeps the primary one in its low byte: SQLITE_IOERR_READ (266) gives
    // SQLITE_IOERR (10).
    const int primary = rc & 0xff;
    // The checks run in order and the first match raises. A trigger's refusal that begins with
    // "jet" is taken as a label as a whole.
    if (message.starts_with("jet")) raiseLabelled(db, message, source);
    if (message.starts_with("CHECK constraint failed: ")) {
        // 25 is the length of "CHECK constraint failed: ", so only the constraint's name remains.
        const std::string label = message.substr(25);
        if (label.starts_with("jet")) raiseLabelled(db, label, source);
        jet::raise(jet::kValidationRule, source, "One or more values are prohibited by the validation rule.");
    }
    // 28 strips "NOT NULL constraint failed: ", which leaves the column, e.g. "Orders.Qty".
    if (message.starts_with("NOT NULL constraint failed: ")) jet::raise(jet::kRequiredIsNull, source, message.substr(28));
    // The extended codes catch a key clash whose message words it differently.
    if (message.starts_with("UNIQUE constraint failed") || rc == SQLITE_CONSTRAINT_PRIMARYKEY ||
        rc == SQLITE_CONSTRAINT_UNIQUE) {
        jet::raise(jet::kDuplicateInIndex, source);
    }
    if (message.starts_with("no such table: ")) {
        std::string name = message.substr(15);
        // "no such table: main.Orders" is reported as "Orders".
        if (name.starts_with("main.")) name = name.substr(5);
        jet::raise(jet::kInputTableNotFound, source, name);
    }
    if (message.starts_with("no such column: ")) jet::raise(jet::kTooFewParameters, source);
    if (message.find(" has no column named ") != std::string::npos) {
        // 21 is the length of " has no column named ", so "table Orders has no column named Qty"
        // gives "Qty".
        jet::raise(jet::kUnknownInsertField, source, message.substr(message.find(" has no column named ") + 21));
    }
    if (primary == SQLITE_MISMATCH || message == "datatype mismatch") jet::raise(jet::kTypeMismatch, source);
    // With the default kind, Other, these become the invalid-statement error.
    if (message.find("syntax error") != std::string::npos || message == "incomplete input" ||
        message.starts_with("unrecognized token")) {
        raiseSyntax(kind, jetSql, source);
    }
    if (primary == SQLITE_READONLY) jet::raise(jet::kReadOnly, source);
    // Busy and locked both mean that another connection holds what was needed.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) jet::raise(jet::kCouldNotUpdateLocked, source);
    // The file failing under the engine: the description says so and names the file.
    if (primary == SQLITE_FULL) jet::raise(jet::kDiskFull, source, jet::diskFullCause(fileOf(db)));
    if (primary == SQLITE_CANTOPEN) {
        const int error = db ? sqlite3_system_errno(db) : 0;
        // A system error, where one is known, gives the file error for that cause. Without one the
        // plain open error names the file.
        if (error != 0) jet::raiseFileError(error, source, fileOf(db), jet::kCannotOpenFile);
        jet::raise(jet::kCannotOpenFile, source, fileOf(db));
    }
    if (primary == SQLITE_IOERR) {
        jet::raise(jet::kDiskOrNetworkError, source, jet::ioErrorCause(fileOf(db), db ? sqlite3_system_errno(db) : 0));
    }
    // Running out of memory is raised as the VB error, not a Jet one.
    if (primary == SQLITE_NOMEM) vb::raise(vb::err::OutOfMemory, source);
    // Anything unmatched keeps SQLite's own text.
    jet::raise(jet::kReservedError, source, message);
}

}  // namespace dao::sqlite
