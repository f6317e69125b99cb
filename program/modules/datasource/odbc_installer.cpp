#include "datasource/odbc_installer.hpp"

#include <odbcinst.h>

namespace datasource {

namespace {

bool systemConfigDataSource(int request, const std::string& driver, const std::string& attributes) {
    return ::SQLConfigDataSource(nullptr, static_cast<WORD>(request), driver.c_str(), attributes.c_str()) == 1;
}

std::vector<std::string> systemInstalledDrivers() {
    std::string buffer(0xFFFF, '\0');
    WORD written = 0;
    if (!::SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size()), &written)) return {};
    std::vector<std::string> names;
    // NUL-separated names, the list ended by an empty one.
    for (std::size_t pos = 0; pos < buffer.size() && buffer[pos] != '\0';) {
        const std::size_t end = buffer.find('\0', pos);
        names.push_back(buffer.substr(pos, end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return names;
}

OdbcInstaller& current() {
    static OdbcInstaller installer = systemOdbcInstaller();
    return installer;
}

}  // namespace

OdbcInstaller systemOdbcInstaller() { return {systemConfigDataSource, systemInstalledDrivers}; }

const OdbcInstaller& odbcInstaller() { return current(); }

OdbcInstaller setOdbcInstaller(OdbcInstaller installer) {
    const OdbcInstaller system = systemOdbcInstaller();
    if (!installer.configDataSource) installer.configDataSource = system.configDataSource;
    if (!installer.installedDrivers) installer.installedDrivers = system.installedDrivers;
    OdbcInstaller previous = std::move(current());
    current() = std::move(installer);
    return previous;
}

}  // namespace datasource
