#pragma once
// Writes a checked request into the user's odbc.ini through unixODBC's installer API (the file
// that ODBCINI names, else ~/.odbc.ini; SQLConfigDataSource selects user data sources before it
// calls ConfigDSN). The data source names the stand-in driver by name; its odbcinst.ini entry
// leads to the SQLite ODBC driver, which reads Database= and, with NoCreat=1, refuses a file
// that does not exist instead of creating an empty one.

#include "odbcdrivers/data_source_request.hpp"

namespace odbcdrivers {

// ODBC_ADD_DSN: replaces any data source of that name as a whole.
void addDataSource(const DataSourceRequest& request, std::string_view driverName);
// ODBC_CONFIG_DSN: changes the given values of the data source, creating it when missing.
void configureDataSource(const DataSourceRequest& request, std::string_view driverName);
// ODBC_REMOVE_DSN.
void removeDataSource(const DataSourceRequest& request);

} // namespace odbcdrivers
