#pragma once
// The ODBC installer services the company-file checks use, behind one replaceable handler:
// creating a data source (SQLConfigDataSource), the installer's words for its last failure
// (SQLInstallerError), its list of installed drivers (SQLGetInstalledDrivers, odbcinst.ini's) and
// where a driver's set-up was looked for. The program uses unixODBC's; tests install scripted ones,
// so no data source or driver list of the machine is touched.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace datasource {

// Where the installer looks for a driver's set-up.
struct DriverSetup {
    std::string driverList;    // the installer's driver list: odbcinst.ini with its folder
    std::string setupLibrary;  // the driver's Setup= there; "" when the list has no such entry
};

struct OdbcInstaller {
    // SQLConfigDataSource(no parent window, request, driver, attributes): True when it
    // returned 1. `attributes` is a NUL-separated, NUL-ended list.
    std::function<bool(int request, const std::string& driver, const std::string& attributes)> configDataSource;
    // The names of the installed drivers, in the installer's order.
    std::function<std::vector<std::string>()> installedDrivers;
    // The installer's words for the failure of the last call above, its messages joined by
    // "; " ("" when it posted none). Ask before any other installer call, which clears them.
    std::function<std::string()> lastError;
    // Where the set-up of `driver` is looked for.
    std::function<DriverSetup(const std::string& driver)> driverSetup;
};

// unixODBC's installer.
OdbcInstaller systemOdbcInstaller();

// The installer the checks use now.
const OdbcInstaller& odbcInstaller();
// Installs `installer` (a member left empty takes unixODBC's); returns the previous one.
OdbcInstaller setOdbcInstaller(OdbcInstaller installer);

}  // namespace datasource
