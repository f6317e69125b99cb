#pragma once
// Private ODBC configuration for tests that create or open the data source "MYOB".
//
// unixODBC reads ODBCSYSINI once per process (the first installer or driver-manager call caches
// it), so the configuration is process-wide: the first call of OdbcTestEnv::instance() makes a
// temporary folder, writes its odbcinst.ini with scripts/install-odbc-drivers and the built
// setup library (libtlodbcsetup.so), creates an empty odbc.ini there, and points ODBCSYSINI and
// ODBCINI at them. Call it before the process's first ODBC call (for example in
// SetUpTestSuite); gtest_discover_tests runs each test in its own process, and a whole test
// binary run in one process shares the one configuration. ODBCINI is re-read on every call, so
// clearDataSources() gives each test a clean odbc.ini.
//
// Link the CMake target tessaline_odbc_test_support; include "odbc/odbc_test_env.hpp".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testenv::odbc {

class OdbcTestEnv {
public:
    // Throws std::runtime_error when the configuration cannot be made (script or setup library
    // missing, install failed).
    static const OdbcTestEnv& instance();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path odbcinstIni() const { return folder_ / "odbcinst.ini"; }
    std::filesystem::path odbcIni() const { return folder_ / "odbc.ini"; }

    // Empties odbc.ini: no user data source remains.
    void clearDataSources() const;

private:
    OdbcTestEnv();
    std::filesystem::path folder_;
};

inline constexpr const char* kMyobDriver = "MYOB ODBC";
inline constexpr const char* kFoxProDriver = "Microsoft Visual FoxPro Driver";

// The attribute entries the program passes to SQLConfigDataSource, exactly: for a company file
// (the path is given as the program passes it, already trimmed) and for a client database.
std::vector<std::string> myobAttributes(const std::string& companyFile);
std::vector<std::string> foxProAttributes(const std::string& dbcFile);

struct InstallerResult {
    bool ok = false;           // SQLConfigDataSource returned TRUE (1)
    std::uint32_t errorCode = 0; // first installer error, when !ok
    std::string message;       // its text
};

// SQLConfigDataSource(no window, request, driver, entries joined with NULs and a final NUL).
InstallerResult configDataSource(int request, const std::string& driver, const std::vector<std::string>& entries);

// Result rows of one query, every value fetched as text (nullopt for NULL).
using QueryRows = std::vector<std::vector<std::optional<std::string>>>;

// Connects with SQLDriverConnect(connectString), runs `sql`, fetches every row. Throws
// std::runtime_error with the driver's diagnostics when a step fails.
QueryRows query(const std::string& connectString, const std::string& sql);

// Runs argv (no shell) with standard input read from `input`; returns exit code and output
// (standard output and error together).
struct ProgramResult {
    int exitCode = -1;
    std::string output;
};
ProgramResult runWithInput(const std::vector<std::string>& argv, const std::string& input);

} // namespace testenv::odbc
