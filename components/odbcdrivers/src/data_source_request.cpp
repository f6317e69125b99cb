/*
 * Turns a ConfigDSN attribute list into a DataSourceRequest and refuses anything doubtful with a
 * ConfigError. readDataSourceRequest splits the list into entries, and for StandInDriver::FoxPro
 * splits each entry again at ";". It matches each item's key against the driver's table, and the
 * key's Role decides what is kept. The DSN and the database path are judged only after the whole
 * list was read, so a malformed, unknown or repeated key is reported before them.
 * checkedDatabasePath is also called on its own to turn a path into an absolute, normalised one.
 */
#include "odbcdrivers/data_source_request.hpp"

#include "odbcdrivers/attribute_list.hpp"
#include "odbcdrivers/config_error.hpp"
#include "vb/ascii.hpp"

#include <odbcinst.h>

#include <algorithm>
#include <span>
#include <array>
#include <filesystem>
#include <vector>

namespace odbcdrivers {
namespace {

// What a recognised key means for the data source.
enum class Role { Dsn, DatabasePath, Description, SourceType, Ignored };

struct KnownKey {
    std::string_view key;
    Role role;
};

// These spellings are what the repeat check compares and what messages name. Matching is
// case-blind, so "datafile" and "DataFile" both land on DATAFILE and count as one key.
constexpr std::array<KnownKey, 9> kMyobKeys{{
    {"DSN", Role::Dsn},
    {"DATABASE", Role::Ignored}, // the driver's schema name, always MYOB
    {"DATAFILE", Role::DatabasePath},
    {"DESCRIBEPARAM", Role::Ignored},
    {"DESCRIPTION", Role::Description},
    {"PASSWORD", Role::Ignored},
    {"REGNUMBER", Role::Ignored},
    {"UNLOCKKEY", Role::Ignored},
    {"USERNAME", Role::Ignored},
}};

constexpr std::array<KnownKey, 10> kFoxProKeys{{
    {"DSN", Role::Dsn},
    {"DESCRIPTION", Role::Description},
    {"UID", Role::Ignored},
    {"SourceDB", Role::DatabasePath},
    {"SourceType", Role::SourceType},
    {"Exclusive", Role::Ignored},
    {"BackgroundFetch", Role::Ignored},
    {"Collate", Role::Ignored},
    {"Null", Role::Ignored},
    {"Deleted", Role::Ignored},
}};

[[noreturn]] void refuse(std::uint32_t code, const std::string& message) { throw ConfigError(code, message); }

// Bytes below 0x20 and DEL count as control characters; bytes of 0x80 and above, as in UTF-8 text,
// pass.
bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The items of one entry: the whole entry for the MYOB driver; for the FoxPro driver the
// entry split at ";" (empty items, such as after a final ";", are skipped).
std::vector<std::string> itemsOf(StandInDriver driver, const std::string& entry)
{
    // A whole entry is one item, so a ";" inside a value stays in that value; checkedDatabasePath
    // then refuses it in a path.
    if (driver == StandInDriver::Myob)
        return {entry};
    std::vector<std::string> items;
    std::size_t start = 0;
    // Example: "SourceDB=a.dbc;;Exclusive=No;" yields "SourceDB=a.dbc" and "Exclusive=No"; the
    // empty pieces between ";;" and after the last ";" are dropped.
    for (;;) {
        const std::size_t end = entry.find(';', start);
        std::string item = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!item.empty())
            items.push_back(std::move(item));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

} // namespace

StandInDriver standInDriver(std::string_view driverName)
{
    if (vb::ascii::equalsIgnoringCase(driverName, kMyobDriverName))
        return StandInDriver::Myob;
    if (vb::ascii::equalsIgnoringCase(driverName, kFoxProDriverName))
        return StandInDriver::FoxPro;
    refuse(ODBC_ERROR_INVALID_NAME, "This setup library configures only the drivers \"" + std::string(kMyobDriverName) +
                                        "\" and \"" + std::string(kFoxProDriverName) + "\", not \"" +
                                        std::string(driverName) + "\".");
}

// Checks run on the text as given, before it is made absolute, and the first fault met is
// reported. Under /w, "a/../b.dat" becomes "/w/b.dat".
std::string checkedDatabasePath(std::string_view path, std::string_view key)
{
    const std::string what = "The " + std::string(key) + " path";
    if (path.empty())
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE, "No " + std::string(key) + " path was given.");
    if (hasControlCharacter(path))
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
               what + " contains a line break or another control character; such a path cannot be stored in a data source.");
    if (path.find(';') != std::string_view::npos)
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
               what + " contains \";\"; such a path cannot be stored in a data source.");
    // path is non-empty here, so front() and back() exist; leading or trailing blanks are refused
    // rather than trimmed.
    if (vb::ascii::isBlank(path.front()) || vb::ascii::isBlank(path.back()))
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
               what + " begins or ends with a blank; such a path cannot be stored in a data source.");
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec)
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE, what + " \"" + std::string(path) + "\" cannot be resolved: " + ec.message());
    std::string result = absolute.lexically_normal().string();
    // The limit applies to the absolute form, so a short relative path can still exceed it once
    // the current folder is put in front.
    if (result.size() > kMaxDatabasePathLength)
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE, what + " is longer than " + std::to_string(kMaxDatabasePathLength) +
                                                     " bytes, which the SQLite ODBC driver cannot open.");
    return result;
}

DataSourceRequest readDataSourceRequest(StandInDriver driver, const char* attributes, Purpose purpose)
{
    const std::span<const KnownKey> known = driver == StandInDriver::Myob ? std::span<const KnownKey>(kMyobKeys)
                                                                          : std::span<const KnownKey>(kFoxProKeys);
    DataSourceRequest request;
    request.driver = driver;
    // seen holds the table's own spellings, so a repeat is found whatever letter case the caller
    // used; these views point into the constexpr tables and outlive the loop.
    std::vector<std::string_view> seen;
    std::optional<std::string> rawPath;
    std::string_view pathKey;

    for (const std::string& entry : splitAttributeList(attributes)) {
        for (const std::string& item : itemsOf(driver, entry)) {
            const std::size_t equals = item.find('=');
            if (equals == std::string::npos)
                refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
                       "The attribute \"" + item + "\" has no \"=\"; attributes are given as key=value.");
            // Only the first "=" splits, so "DESCRIPTION=a=b" gives the value "a=b". Only the key
            // is trimmed here; the value keeps its blanks until its role decides.
            const std::string key(vb::ascii::trimBlanks(std::string_view(item).substr(0, equals)));
            const std::string value = item.substr(equals + 1);
            const auto match = std::find_if(known.begin(), known.end(),
                                            [&](const KnownKey& k) { return vb::ascii::equalsIgnoringCase(k.key, key); });
            if (match == known.end())
                refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
                       "The driver \"" + std::string(driver == StandInDriver::Myob ? kMyobDriverName : kFoxProDriverName) +
                           "\" does not accept the attribute \"" + key + "\".");
            // Example: "SourceDB=x;sourcedb=y" is refused here, even when both entries are the
            // same.
            if (std::find(seen.begin(), seen.end(), match->key) != seen.end())
                refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE, "The attribute \"" + std::string(match->key) + "\" is given twice.");
            seen.push_back(match->key);

            switch (match->role) {
            case Role::Dsn:
                // Trimmed here, but judged after the loop, so "DSN=   " ends as empty and is
                // refused there.
                request.dsn = vb::ascii::trimBlanks(value);
                break;
            case Role::DatabasePath:
                // Kept raw so that checkedDatabasePath can refuse blanks at its ends; pathKey
                // gives DATAFILE or SourceDB for its messages.
                rawPath = value;
                pathKey = match->key;
                break;
            case Role::Description:
                // The control check runs on the untrimmed value, and the trimmed value is what is
                // stored.
                if (hasControlCharacter(value))
                    refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
                           "The description contains a line break or another control character.");
                request.description = std::string(vb::ascii::trimBlanks(value));
                break;
            case Role::SourceType:
                // Compared trimmed and case-blind, so " dbc " passes; nothing of it is stored.
                if (!vb::ascii::equalsIgnoringCase(vb::ascii::trimBlanks(value), "DBC"))
                    refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
                           "SourceType \"" + value + "\" is not supported; the client database must be a .dbc container (SourceType=DBC).");
                break;
            case Role::Ignored:
                break;
            }
        }
    }

    if (request.dsn.empty())
        refuse(ODBC_ERROR_INVALID_DSN, "No data source name was given (DSN=).");
    // Control characters are tested here as well as by SQLValidDSN, so that none can reach a
    // section name of odbc.ini.
    if (hasControlCharacter(request.dsn) || !SQLValidDSN(request.dsn.c_str()))
        refuse(ODBC_ERROR_INVALID_DSN, "\"" + request.dsn + "\" is not a valid data source name.");
    // Configure and Remove may omit the path, leaving databasePath empty; a path that is given is
    // still checked, even for Remove.
    if (rawPath)
        request.databasePath = checkedDatabasePath(*rawPath, pathKey);
    else if (purpose == Purpose::Add)
        refuse(ODBC_ERROR_INVALID_KEYWORD_VALUE,
               std::string("No ") + (driver == StandInDriver::Myob ? "company file (DATAFILE=)" : "client database (SourceDB=)") +
                   " was given.");
    return request;
}

} // namespace odbcdrivers
