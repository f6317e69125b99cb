// The installer's setup entry point of the stand-in drivers "MYOB ODBC" and "Microsoft Visual
// FoxPro Driver", found through the Setup= key of the driver's odbcinst.ini entry. Every refusal is
// posted with SQLPostInstallerError (read back with SQLInstallerError); nothing is written unless
// the whole attribute list was accepted.

#include "odbcdrivers/config_error.hpp"
#include "odbcdrivers/data_source_request.hpp"
#include "odbcdrivers/data_source_writer.hpp"

#include <odbcinst.h>

#include <new>
#include <string>

namespace {

using namespace odbcdrivers;

void configure(WORD request, LPCSTR driverName, LPCSTR attributes)
{
    if (driverName == nullptr || attributes == nullptr)
        throw ConfigError(ODBC_ERROR_INVALID_BUFF_LEN, "ConfigDSN was called without a driver name or attribute list.");
    const std::string name(driverName);
    const StandInDriver driver = standInDriver(name);
    switch (request) {
    case ODBC_ADD_DSN:
        addDataSource(readDataSourceRequest(driver, attributes, Purpose::Add), name);
        return;
    case ODBC_CONFIG_DSN:
        configureDataSource(readDataSourceRequest(driver, attributes, Purpose::Configure), name);
        return;
    case ODBC_REMOVE_DSN:
        removeDataSource(readDataSourceRequest(driver, attributes, Purpose::Remove));
        return;
    default:
        throw ConfigError(ODBC_ERROR_INVALID_REQUEST_TYPE,
                          "ConfigDSN request " + std::to_string(request) + " is not supported (1 add, 2 configure, 3 remove).");
    }
}

BOOL report(std::uint32_t code, const char* message)
{
    SQLPostInstallerError(code, message);
    return 0;  // FALSE
}

} // namespace

extern "C" __attribute__((visibility("default"))) BOOL INSTAPI ConfigDSN(HWND, WORD request, LPCSTR driver,
                                                                         LPCSTR attributes)
{
    try {
        configure(request, driver, attributes);
        return 1;  // TRUE
    } catch (const ConfigError& e) {
        return report(e.code(), e.what());
    } catch (const std::bad_alloc&) {
        return report(ODBC_ERROR_OUT_OF_MEM, "Out of memory while configuring the data source.");
    } catch (const std::exception& e) {
        return report(ODBC_ERROR_GENERAL_ERR, e.what());
    } catch (...) {
        return report(ODBC_ERROR_GENERAL_ERR, "Unexpected failure while configuring the data source.");
    }
}
