#pragma once
// The texts the company-file checks hand to the ODBC installer and the driver's INI files: the
// attribute lists of the data source "MYOB" for the two drivers, and the [MYOB] section of
// "oadrd.ini", each entry followed by one NUL and the list by a further NUL, as the installer and
// WritePrivateProfileSection take them. The company file path goes in as given (the MYOB list trims
// its blanks); the drivers' setup library refuses a path that would add or repeat an attribute (";",
// control characters, surrounding blanks), so no path can smuggle in another entry. A NUL would end
// the path's entry, or the list: the checks never pass such a path, since it names no file.

#include <string>
#include <string_view>

namespace datasource {

inline constexpr const char* kDataSourceName = "MYOB";
inline constexpr const char* kMyobDriver = "MYOB ODBC";
inline constexpr const char* kFoxProDriver = "Microsoft Visual FoxPro Driver";

// The ODBC installer's request codes; the program itself only ever passes kAddDsn.
inline constexpr int kAddDsn = 1;     // ODBC_ADD_DSN
inline constexpr int kConfigDsn = 2;  // ODBC_CONFIG_DSN
inline constexpr int kRemoveDsn = 3;  // ODBC_REMOVE_DSN

// "DSN=MYOB", "DATABASE=MYOB", "DATAFILE=" + the path without leading and trailing blanks,
// "DESCRIBEPARAM=n", "DESCRIPTION=Varnholt Tessalink", then "PASSWORD=", "REGNUMBER=",
// "UNLOCKKEY=" and "USERNAME=", all empty.
std::string MyobAttributeList(std::string_view companyFile);

// "DSN=MYOB", "DESCRIPTION= Tessaline", and one entry of semicolon-separated options holding
// "SourceDB=" + the container's path as given (untrimmed).
std::string AOAttributeList(std::string_view sourceDB);

// The driver's INI files: "openrda.ini" (a bare name, so it lives in the Windows folder)
// names in [Common] SchemaPath the folder whose "oadrd.ini" receives the [MYOB] section.
inline constexpr const char* kOpenRdaIni = "openrda.ini";
inline constexpr const char* kCommonSection = "Common";
inline constexpr const char* kSchemaPathKey = "SchemaPath";
inline constexpr const char* kSchemaPathNotFound = "NotFound";
inline constexpr unsigned kSchemaPathBufferSize = 255;
inline constexpr const char* kSchemaFileName = "oadrd.ini";
inline constexpr const char* kSchemaSection = "MYOB";
// "TYPE=MYOB", "CONNECT_STRING=", "SCHEMA_PATH=", "REMARKS=", NUL-separated, NUL-ended.
std::string_view SchemaSectionEntries();

}  // namespace datasource
