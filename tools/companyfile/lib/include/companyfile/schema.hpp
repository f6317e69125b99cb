#pragma once
// Column layouts of the stand-in company file (tables Cards, Address, DataFileInformation) and client
// database (table clients), in the order the record library reads them; the SQL types make the SQLite
// ODBC driver report the ODBC types the original drivers would (VARCHAR -> SQL_VARCHAR, TEXT ->
// SQL_LONGVARCHAR, INTEGER/SMALLINT, DATE -> SQL_TYPE_DATE, BIT -> SQL_BIT).

#include <span>
#include <string>
#include <string_view>

namespace companyfile {

struct Column {
    std::string_view name;
    std::string_view sqlType;
};

struct Table {
    std::string_view name;
    std::span<const Column> columns;
};

const Table& cardsTable();               // 19 columns
const Table& addressTable();             // 21 columns
const Table& dataFileInformationTable(); // 24 columns
const Table& clientsTable();             // 108 columns, lower-case names

// "CREATE TABLE <name> (...)" with every column name double-quoted (clients has columns named
// "group" and "current").
std::string createTableSql(const Table& table);
// "INSERT INTO <name> (...) VALUES (?, ...)".
std::string insertSql(const Table& table);

} // namespace companyfile
