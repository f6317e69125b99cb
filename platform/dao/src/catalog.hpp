#pragma once
// The workspace file's own catalog: every table, field and index definition exactly as given (so
// it reads back unchanged), the file's format mark, its locale and its password hash, in tables
// hidden from TableDefs. The truth for what DAO reads back; each user table's SQLite schema is
// generated from it (schema.hpp).

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dao::sqlite {
class Statement;
}

namespace dao::catalog {

struct FieldDecl {
    std::string name;
    int16_t type = 0;
    int32_t size = 0;
    bool allowZeroLength = false;
    int32_t attributes = 0;
    std::string defaultValue;
    int16_t ordinalPosition = 0;
    bool required = false;
    std::string validationRule;
    std::string validationText;
};

struct IndexDecl {
    std::string name;
    std::vector<std::string> fields;
    bool primary = false;
    bool unique = false;
    bool required = false;
    bool ignoreNulls = false;
    bool clustered = false;
};

struct TableDecl {
    std::string name;
    std::vector<FieldDecl> fields;    // in order of appending
    std::vector<IndexDecl> indexes;   // in order of appending
};

// Whether a table name belongs to the catalog (hidden, refused as a user table name).
bool isCatalogName(const std::string& tableName);

// Creates the catalog tables in a new file and marks its format.
void create(sqlite3* db, const std::string& locale);
// Whether the file carries the format mark: false for a file that is no workspace (another
// format, damaged, no catalog or another mark); a file that cannot be read (an I/O error, a
// lock held too long ...) raises the engine's error.
bool hasFormatMark(sqlite3* db);

// The query that reads the stored password hash, for a caller that keeps it prepared, and the
// hash read through such a statement (reset again before returning).
inline constexpr const char* kPasswordHashQuery = "SELECT value FROM MSysTessalineDb WHERE key = 'password'";
std::optional<std::string> passwordHash(sqlite::Statement& query);
void setPasswordHash(sqlite3* db, const std::optional<std::string>& hash);

void addTable(sqlite3* db, const TableDecl& table);  // the table and its fields
void addIndex(sqlite3* db, const std::string& table, const IndexDecl& index);
std::vector<TableDecl> tables(sqlite3* db);
std::optional<TableDecl> table(sqlite3* db, const std::string& name);  // name's letter case ignored

// The validation text of a field, "" when it has none or is unknown.
std::string validationText(sqlite3* db, const std::string& table, const std::string& field);

}  // namespace dao::catalog
