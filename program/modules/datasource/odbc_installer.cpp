/*
 * Binds the installer services to unixODBC. Four free functions wrap the installer calls and are
 * packed into one OdbcInstaller, which a function-local static builds from them on first use.
 * setOdbcInstaller swaps in a replacement and fills any empty member from the system set, so every
 * member of the current installer can always be called.
 */
#include "datasource/odbc_installer.hpp"

#include <odbcinst.h>

#include <array>
#include <utility>

// unixODBC's own answers to where its driver list lives (ODBCSYSINI or its configured folder,
// ODBCINSTINI or "odbcinst.ini"), exported by libodbcinst for its tools; not in its public header.
extern "C" char* odbcinst_system_file_path(char* buffer);
extern "C" char* odbcinst_system_file_name(char* buffer);

namespace datasource {

namespace {

constexpr const char* kDriverListName = "odbcinst.ini";

bool systemConfigDataSource(int request, const std::string& driver, const std::string& attributes) {
    // A null parent window means the installer shows no dialog. The request is narrowed to the
    // WORD the call takes, and only a return of exactly 1 counts as success.
    return ::SQLConfigDataSource(nullptr, static_cast<WORD>(request), driver.c_str(), attributes.c_str()) == 1;
}

std::vector<std::string> systemInstalledDrivers() {
    // 0xFFFF bytes is the largest size a WORD length can state; a failed call gives an empty list
    // rather than partial names.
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

std::string systemLastError() {
    std::string words;
    // The installer keeps at most eight error records; the loop stops at the first record number
    // it no longer answers.
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        std::array<char, SQL_MAX_MESSAGE_LENGTH + 1> message{};
        WORD length = 0;
        const RETCODE rc =
            ::SQLInstallerError(record, &code, message.data(), static_cast<WORD>(message.size()), &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        if (!words.empty()) words += "; ";
        words += message.data();
    }
    return words;
}

DriverSetup systemDriverSetup(const std::string& driver) {
    // Both answers fit the system's longest path; the buffers are what unixODBC writes into.
    std::array<char, 4096> folder{}, name{};
    DriverSetup setup;
    setup.driverList = std::string(::odbcinst_system_file_path(folder.data())) + "/" +
                       ::odbcinst_system_file_name(name.data());
    std::array<char, 4096> library{};
    // With the empty default, a missing Setup key gives a length of 0 and leaves setupLibrary
    // empty.
    if (::SQLGetPrivateProfileString(driver.c_str(), "Setup", "", library.data(), static_cast<int>(library.size()),
                                     kDriverListName) > 0)
        setup.setupLibrary = library.data();
    return setup;
}

OdbcInstaller& current() {
    static OdbcInstaller installer = systemOdbcInstaller();
    return installer;
}

}  // namespace

OdbcInstaller systemOdbcInstaller() {
    return {systemConfigDataSource, systemInstalledDrivers, systemLastError, systemDriverSetup};
}

const OdbcInstaller& odbcInstaller() { return current(); }

OdbcInstaller setOdbcInstaller(OdbcInstaller installer) {
    const OdbcInstaller system = systemOdbcInstaller();
    if (!installer.configDataSource) installer.configDataSource = system.configDataSource;
    if (!installer.installedDrivers) installer.installedDrivers = system.installedDrivers;
    if (!installer.lastError) installer.lastError = system.lastError;
    if (!installer.driverSetup) installer.driverSetup = system.driverSetup;
    // Hands back the installer held until now, so a test can put it back afterwards.
    return std::exchange(current(), std::move(installer));
}

}  // namespace datasource
