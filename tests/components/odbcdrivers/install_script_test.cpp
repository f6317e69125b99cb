// scripts/install-odbc-drivers writing a private odbcinst.ini.

#include "test_env.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string script() { return testenv::source("scripts/install-odbc-drivers").string(); }
std::string setupLibrary() { return testenv::binary("libtlodbcsetup.so").string(); }

TEST(InstallOdbcDrivers, WritesBothEntriesOnceAndKeepsOtherDrivers)
{
    testenv::TempDir dir;
    std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=libsqlite3odbc.so\n\n[myob odbc]\nDriver=/old.so\nSetup=/old.so\n";

    ASSERT_EQ(testenv::run({script(), "--setup", setupLibrary(), dir.path().string()}).exitCode, 0);
    const std::string first = readFile(dir / "odbcinst.ini");
    ASSERT_EQ(testenv::run({script(), "--setup", setupLibrary(), dir.path().string()}).exitCode, 0);
    const std::string second = readFile(dir / "odbcinst.ini");

    EXPECT_EQ(first, second);
    EXPECT_NE(second.find("[SQLite3]\nDriver=libsqlite3odbc.so"), std::string::npos) << second;
    EXPECT_EQ(second.find("/old.so"), std::string::npos) << second;
    EXPECT_NE(second.find("[MYOB ODBC]"), std::string::npos);
    EXPECT_NE(second.find("[Microsoft Visual FoxPro Driver]"), std::string::npos);
    EXPECT_NE(second.find("Setup=" + fs::absolute(setupLibrary()).lexically_normal().string()), std::string::npos)
        << second;
    // Both entries run on an installed SQLite ODBC driver.
    std::istringstream lines(second);
    int drivers = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Driver=/", 0) == 0) {
            EXPECT_TRUE(fs::exists(line.substr(7))) << line;
            ++drivers;
        }
    EXPECT_EQ(drivers, 2);
}

TEST(InstallOdbcDrivers, RefusesAMissingSetupLibraryAndWritesNothing)
{
    testenv::TempDir dir;
    const auto result = testenv::run({script(), "--setup", (dir / "none.so").string(), dir.path().string()});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("setup library not found"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "odbcinst.ini"));
}

} // namespace
