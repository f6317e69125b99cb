#pragma once
// What a ConfigDSN call for one of the stand-in drivers asks for, read and checked from its
// attribute list before anything is written.
//
// "MYOB ODBC": entries DSN, DATABASE (schema name, not a file), DATAFILE (the company file),
// DESCRIBEPARAM, DESCRIPTION, PASSWORD, REGNUMBER, UNLOCKKEY, USERNAME.
// "Microsoft Visual FoxPro Driver": entries DSN, DESCRIPTION, and semicolon-separated options
// in any entry: UID, SourceDB (the .dbc file), SourceType (must be DBC), Exclusive,
// BackgroundFetch, Collate, Null, Deleted.
//
// Keys are matched without regard to letter case. Unknown keys, entries without "=", and keys
// given twice are refused, so that no value can smuggle in another attribute. Credentials
// (PASSWORD, USERNAME, UID, REGNUMBER, UNLOCKKEY) are accepted and never stored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace odbcdrivers {

enum class StandInDriver { Myob, FoxPro };

inline constexpr std::string_view kMyobDriverName = "MYOB ODBC";
inline constexpr std::string_view kFoxProDriverName = "Microsoft Visual FoxPro Driver";

// Longest database path written into a data source; the SQLite ODBC driver opens no longer one.
inline constexpr std::size_t kMaxDatabasePathLength = 500;

enum class Purpose { Add, Configure, Remove };

struct DataSourceRequest {
    StandInDriver driver = StandInDriver::Myob;
    std::string dsn;
    std::optional<std::string> databasePath; // absolute; required when adding
    std::optional<std::string> description;
};

// Throws ConfigError (ODBC_ERROR_INVALID_NAME for an unknown driver).
StandInDriver standInDriver(std::string_view driverName);

// Reads and checks the attribute list for `purpose`. Throws ConfigError naming the first
// problem: a missing or invalid DSN, a missing, unresolvable or over-long path, a path
// holding ";", a control character (line break, tab ...) or leading or trailing blanks, an
// unknown, malformed or repeated attribute, a SourceType other than DBC.
DataSourceRequest readDataSourceRequest(StandInDriver driver, const char* attributes, Purpose purpose);

// Checks one database path and returns it absolute (a relative path is taken from the current
// folder). Throws ConfigError(ODBC_ERROR_INVALID_KEYWORD_VALUE).
std::string checkedDatabasePath(std::string_view path, std::string_view key);

} // namespace odbcdrivers
