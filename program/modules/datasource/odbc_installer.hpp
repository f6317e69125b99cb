#pragma once
// The two ODBC installer services the company-file checks use, behind one replaceable
// handler: creating a data source (SQLConfigDataSource) and the installer's list of installed
// drivers (SQLGetInstalledDrivers, the drivers of odbcinst.ini). The program uses unixODBC's;
// tests install scripted ones so that no data source or driver list of the machine is touched.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace datasource {

struct OdbcInstaller {
    // SQLConfigDataSource(no parent window, request, driver, attributes): True when it
    // returned 1. `attributes` is a NUL-separated, NUL-ended list.
    std::function<bool(int request, const std::string& driver, const std::string& attributes)> configDataSource;
    // The names of the installed drivers, in the installer's order.
    std::function<std::vector<std::string>()> installedDrivers;
};

// unixODBC's installer.
OdbcInstaller systemOdbcInstaller();

// The installer the checks use now.
const OdbcInstaller& odbcInstaller();
// Installs `installer` (a member left empty takes unixODBC's); returns the previous one.
OdbcInstaller setOdbcInstaller(OdbcInstaller installer);

}  // namespace datasource
