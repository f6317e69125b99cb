/*
 * Keeps the table, field and index definitions of a workspace file in four catalog tables beside
 * the user's own, along with key/value settings: the format mark, locale and password hash. create
 * lays the catalog down in a new file; addTable and addIndex write rows that table and tables read
 * back into the same declarations, in the order of appending kept by each row's seq. Table names
 * match under the JETTEXT collation declared on the catalog's name columns.
 */
#include "catalog.hpp"

#include "jet_errors.hpp"
#include "sqlite_util.hpp"
#include "vb/ascii.hpp"
#include "vb/strings.hpp"

namespace dao::catalog {
namespace {

// The value under key "format" that marks a file as a workspace; hasFormatMark compares it byte
// for byte.
constexpr const char* kFormatMark = "Tessaline workspace 1";

// key is the primary key, and INSERT OR REPLACE makes a second write of the same key replace the
// first, so each key holds at most one value.
void putSetting(sqlite3* db, const std::string& key, const std::string& value) {
    sqlite::Statement s(db, "INSERT OR REPLACE INTO MSysTessalineDb(key, value) VALUES(?, ?)");
    s.bind(1, key).bind(2, value).run();
}

}  // namespace

bool isCatalogName(const std::string& tableName) {
    // SQLite matches names by ASCII letter case alone, so a name is the catalog's or the
    // engine's exactly when SQLite would take it for one of theirs.
    return vb::ascii::startsWithIgnoringCase(tableName, "MSysTessaline") || vb::ascii::startsWithIgnoringCase(tableName, "sqlite_");
}

void create(sqlite3* db, const std::string& locale) {
    sqlite::exec(db,
                 "CREATE TABLE MSysTessalineDb(key TEXT PRIMARY KEY, value TEXT);"
                 "CREATE TABLE MSysTessalineTables(seq INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE JETTEXT);"
                 "CREATE TABLE MSysTessalineFields(tableName TEXT NOT NULL COLLATE JETTEXT, seq INTEGER NOT NULL,"
                 " name TEXT NOT NULL, type INTEGER, size INTEGER, allowZeroLength INTEGER, attributes INTEGER,"
                 " defaultValue TEXT, ordinalPosition INTEGER, required INTEGER, validationRule TEXT,"
                 " validationText TEXT, PRIMARY KEY(tableName, seq));"
                 "CREATE TABLE MSysTessalineIndexes(tableName TEXT NOT NULL COLLATE JETTEXT, seq INTEGER NOT NULL,"
                 " name TEXT NOT NULL, fields TEXT, isPrimary INTEGER, isUnique INTEGER, required INTEGER,"
                 " ignoreNulls INTEGER, clustered INTEGER, PRIMARY KEY(tableName, seq));",
                 jet::kWorkspace);
    putSetting(db, "format", kFormatMark);
    putSetting(db, "locale", locale);
}

bool hasFormatMark(sqlite3* db) {
    // What the engine says of a file that is no workspace: not its format at all, damaged, or
    // without the catalog (no such table).
    const auto notAWorkspace = [](int rc) {
        // Keeps the primary result code, the low eight bits of a possibly extended code, so
        // extended forms of the three codes count too.
        const int primary = rc & 0xff;
        // SQLITE_ERROR is what preparing a query on a missing table gives, so a file without the
        // catalog reads as no workspace.
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
    };
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT value FROM MSysTessalineDb WHERE key = 'format'", -1, &raw, nullptr);
    // Owns the statement from here on, even when preparing failed and raw stayed null, so every
    // return path releases it.
    const sqlite::StatementHandle stmt(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* v = sqlite3_column_text(stmt.get(), 0);
        return v && std::string(reinterpret_cast<const char*>(v)) == kFormatMark;
    }
    // SQLITE_DONE means the settings table exists but holds no format row.
    if (rc == SQLITE_DONE || notAWorkspace(rc)) return false;
    // Any other code, such as a busy or I/O error, is a failure to read rather than a verdict, so
    // it raises.
    sqlite::raiseFromSqlite(db, rc, jet::kWorkspace);  // the file could not be read
}

std::optional<std::string> passwordHash(sqlite::Statement& query) {
    // Resets the caller's prepared statement on every exit, a throw from step included, so it can
    // be stepped again later.
    const sqlite::ResetOnExit reset{query.get()};
    // A missing row and a NULL value both mean the file has no password.
    if (query.step() && !query.isNull(0)) return query.text(0);
    return std::nullopt;
}

void setPasswordHash(sqlite3* db, const std::optional<std::string>& hash) {
    if (hash) {
        putSetting(db, "password", *hash);
    } else {
        // Removing the row is what passwordHash later reads as nullopt.
        sqlite::Statement(db, "DELETE FROM MSysTessalineDb WHERE key = 'password'").run();
    }
}

// Writes the table row and one row per field; indexes are left to addIndex.
void addTable(sqlite3* db, const TableDecl& table) {
    sqlite::Statement(db, "INSERT INTO MSysTessalineTables(name) VALUES(?)").bind(1, table.name).run();
    sqlite::Statement s(db,
                        "INSERT INTO MSysTessalineFields(tableName, seq, name, type, size, allowZeroLength, attributes,"
                        " defaultValue, ordinalPosition, required, validationRule, validationText)"
                        " VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    // Fields are numbered 0, 1, 2 … in the order of table.fields, which table() restores through
    // ORDER BY seq.
    int64_t seq = 0;
    for (const FieldDecl& f : table.fields) {
        // Clears the previous run so the statement can step again; the binds below overwrite every
        // parameter.
        sqlite3_reset(s.get());
        s.bind(1, table.name).bind(2, seq++).bind(3, f.name).bind(4, int64_t{f.type}).bind(5, int64_t{f.size});
        s.bind(6, int64_t{f.allowZeroLength}).bind(7, int64_t{f.attributes}).bind(8, f.defaultValue);
        s.bind(9, int64_t{f.ordinalPosition}).bind(10, int64_t{f.required}).bind(11, f.validationRule);
        s.bind(12, f.validationText).run();
    }
}

void addIndex(sqlite3* db, const std::string& table, const IndexDecl& index) {
    // seq is the count of rows this table already has, so the first index gets 0 and the third
    // gets 2.
    sqlite::Statement s(db,
                        "INSERT INTO MSysTessalineIndexes(tableName, seq, name, fields, isPrimary, isUnique, required,"
                        " ignoreNulls, clustered) VALUES(?1, (SELECT COUNT(*) FROM MSysTessalineIndexes WHERE"
                        " tableName = ?1), ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // Key fields are joined with line feeds, e.g. {"Last", "First"} becomes "Last\nFirst", which
    // table() splits back.
    s.bind(1, table).bind(2, index.name).bind(3, vb::Join(index.fields, "\n")).bind(4, int64_t{index.primary});
    s.bind(5, int64_t{index.unique}).bind(6, int64_t{index.required}).bind(7, int64_t{index.ignoreNulls});
    s.bind(8, int64_t{index.clustered}).run();
}

std::vector<TableDecl> tables(sqlite3* db) {
    std::vector<TableDecl> out;
    sqlite::Statement names(db, "SELECT name FROM MSysTessalineTables ORDER BY seq");
    // Each declaration is read through table(), the same path as a single look-up; a name it
    // cannot find is skipped.
    while (names.step()) {
        if (auto t = table(db, names.text(0))) out.push_back(std::move(*t));
    }
    return out;
}

std::optional<TableDecl> table(sqlite3* db, const std::string& name) {
    sqlite::Statement t(db, "SELECT name FROM MSysTessalineTables WHERE name = ?");
    t.bind(1, name);
    if (!t.step()) return std::nullopt;
    TableDecl decl;
    // The stored spelling, not the caller's, names the result and selects the field and index
    // rows.
    decl.name = t.text(0);
    sqlite::Statement f(db,
                        "SELECT name, type, size, allowZeroLength, attributes, defaultValue, ordinalPosition, required,"
                        " validationRule, validationText FROM MSysTessalineFields WHERE tableName = ? ORDER BY seq");
    f.bind(1, decl.name);
    while (f.step()) {
        decl.fields.push_back({.name = f.text(0),
                               .type = static_cast<int16_t>(f.number(1)),
                               .size = static_cast<int32_t>(f.number(2)),
                               .allowZeroLength = f.number(3) != 0,
                               .attributes = static_cast<int32_t>(f.number(4)),
                               .defaultValue = f.text(5),
                               .ordinalPosition = static_cast<int16_t>(f.number(6)),
                               .required = f.number(7) != 0,
                               .validationRule = f.text(8),
                               .validationText = f.text(9)});
    }
    sqlite::Statement i(db,
                        "SELECT name, fields, isPrimary, isUnique, required, ignoreNulls, clustered"
                        " FROM MSysTessalineIndexes WHERE tableName = ? ORDER BY seq");
    i.bind(1, decl.name);
    while (i.step()) {
        decl.indexes.push_back({.name = i.text(0),
                                .fields = vb::Split(i.text(1), "\n"),
                                .primary = i.number(2) != 0,
                                .unique = i.number(3) != 0,
                                .required = i.number(4) != 0,
                                .ignoreNulls = i.number(5) != 0,
                                .clustered = i.number(6) != 0});
    }
    return decl;
}

std::string validationText(sqlite3* db, const std::string& table, const std::string& field) {
    // Any failure, preparing included, is swallowed and reads as no text, the same as an unknown
    // field.
    try {
        sqlite::Statement s(db, "SELECT validationText FROM MSysTessalineFields WHERE tableName = ? AND name = ?"
                                " COLLATE JETTEXT");
        s.bind(1, table).bind(2, field);
        if (s.step()) return s.text(0);
    } catch (...) {
    }
    return "";
}

}  // namespace dao::catalog
