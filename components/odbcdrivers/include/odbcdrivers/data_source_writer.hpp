#pragma once
// Writes a checked request into the user's odbc.ini through unixODBC's installer API (the file
// ODBCINI names, else ~/.odbc.ini; SQLConfigDataSource selects user data sources before ConfigDSN).
// The data source names the stand-in driver, whose odbcinst.ini entry leads to the SQLite ODBC
// driver: it reads Database= and, with NoCreat=1, refuses a missing file rather than create one.

#include "odbcdrivers/data_source_request.hpp"

namespace odbcdrivers {

// ODBC_ADD_DSN: replaces any data source of that name as a whole.
void addDataSource(const DataSourceRequest& request, std::string_view driverName);
// ODBC_CONFIG_DSN: changes the given values of the data source, creating it when missing.
void configureDataSource(const DataSourceRequest& request, std::string_view driverName);
// ODBC_REMOVE_DSN.
void removeDataSource(const DataSourceRequest& request);

} // namespace odbcdrivers
