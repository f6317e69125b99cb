#include "odbcdrivers/data_source_writer.hpp"

#include "odbcdrivers/config_error.hpp"
#include "odbcdrivers/user_data_sources.hpp"

#include <odbcinst.h>

namespace odbcdrivers {
namespace {

// The user data-source file as the installer resolves it in user mode.
constexpr const char* kOdbcIni = "odbc.ini";

[[noreturn]] void writeFailed(const std::string& dsn, const std::string& what)
{
    throw ConfigError(ODBC_ERROR_REQUEST_FAILED,
                      "Could not " + what + " of the data source \"" + dsn +
                          "\" in the user's odbc.ini (the file ODBCINI names, else ~/.odbc.ini): check that it can be written.");
}

void writeValue(const std::string& dsn, const char* key, const std::string& value)
{
    if (!SQLWritePrivateProfileString(dsn.c_str(), key, value.c_str(), kOdbcIni))
        writeFailed(dsn, std::string("write ") + key);
}

void writeValues(const DataSourceRequest& request)
{
    if (request.description)
        writeValue(request.dsn, "Description", *request.description);
    if (request.databasePath)
        writeValue(request.dsn, "Database", *request.databasePath);
    // A missing file must fail to open, not turn into a new empty database.
    writeValue(request.dsn, "NoCreat", "1");
}

bool dataSourceExists(const std::string& dsn)
{
    char driver[512] = {};
    return SQLGetPrivateProfileString(dsn.c_str(), "Driver", "", driver, sizeof driver, kOdbcIni) > 0 && driver[0] != '\0';
}

} // namespace

void addDataSource(const DataSourceRequest& request, std::string_view driverName)
{
    makeUserDataSourcesPrivateWhenMissing();
    // Removes any section of that name first, so nothing of an older data source survives.
    if (!SQLWriteDSNToIni(request.dsn.c_str(), std::string(driverName).c_str()))
        writeFailed(request.dsn, "write the driver");
    writeValues(request);
}

void configureDataSource(const DataSourceRequest& request, std::string_view driverName)
{
    makeUserDataSourcesPrivateWhenMissing();
    if (!dataSourceExists(request.dsn)) {
        addDataSource(request, driverName);
        return;
    }
    writeValue(request.dsn, "Driver", std::string(driverName));
    writeValues(request);
}

void removeDataSource(const DataSourceRequest& request)
{
    if (!SQLRemoveDSNFromIni(request.dsn.c_str()))
        writeFailed(request.dsn, "remove the section");
}

} // namespace odbcdrivers
