/*
 * Sets up the process-wide private ODBC configuration and the helpers tests use with it:
 * data-source installer calls, queries through the driver manager, and running a program on given
 * input. The constructor runs once, through instance(), and installs the drivers into a folder
 * that outlives every test, then points the unixODBC environment variables at it. configDataSource
 * and query both go through that configuration, so instance() must come first. query frees its
 * handles through Handles in the reverse order they were made, even when it throws.
 */
#include "odbc/odbc_test_env.hpp"

#include "test_env.hpp"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace testenv::odbc {
namespace fs = std::filesystem;

OdbcTestEnv::OdbcTestEnv()
{
    static TempDir dir; // lives as long as the process: unixODBC keeps using the path
    folder_ = dir.path();

    const fs::path script = source("scripts/install-odbc-drivers");
    const fs::path setup = binary("libtlodbcsetup.so");
    if (!fs::exists(setup))
        throw std::runtime_error("setup library not built: " + setup.string());
    // A nonzero exit throws with the script's combined output, so the failure reason reaches the
    // test log.
    const CommandResult installed = run({script.string(), "--setup", setup.string(), folder_.string()});
    if (installed.exitCode != 0)
        throw std::runtime_error("install-odbc-drivers failed: " + installed.output);
    // Opening for writing creates odbc.ini, or empties one left there, before ODBCINI names it.
    std::ofstream(odbcIni()).flush();

    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", odbcIni().c_str(), 1);
    // An inherited ODBCINSTINI is removed so that it cannot point the driver manager at some other
    // driver file than the one under ODBCSYSINI.
    unsetenv("ODBCINSTINI");
}

const OdbcTestEnv& OdbcTestEnv::instance()
{
    static const OdbcTestEnv env;
    return env;
}

void OdbcTestEnv::clearDataSources() const
{
    std::ofstream(odbcIni(), std::ios::trunc).flush();
}

std::vector<std::string> myobAttributes(const std::string& companyFile)
{
    return {"DSN=MYOB",      "DATABASE=MYOB", "DATAFILE=" + companyFile, "DESCRIBEPARAM=n", "DESCRIPTION=Varnholt Tessalink",
            "PASSWORD=",     "REGNUMBER=",    "UNLOCKKEY=",              "USERNAME="};
}

std::vector<std::string> foxProAttributes(const std::string& dbcFile)
{
    return {"DSN=MYOB", "DESCRIPTION= Tessaline",
            "UID=;SourceDB=" + dbcFile +
                ";SourceType=DBC;Exclusive=No;BackgroundFetch=Yes;Collate=Machine;Null=Yes;Deleted=Yes;"};
}

InstallerResult configDataSource(int request, const std::string& driver, const std::vector<std::string>& entries)
{
    // Builds the installer's list: each entry ends in a NUL and one more NUL ends the list. For
    // example, {"DSN=MYOB", "DATABASE=MYOB"} becomes "DSN=MYOB\0DATABASE=MYOB\0\0". No entries
    // gives a lone NUL.
    std::string list;
    for (const auto& entry : entries) {
        list += entry;
        list += '\0';
    }
    list += '\0';
    InstallerResult result;
    result.ok = SQLConfigDataSource(nullptr, static_cast<WORD>(request), driver.c_str(), list.c_str()) == 1;
    if (!result.ok) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH * 2] = {};
        WORD length = 0;
        // Only the first installer error record is read. When none is recorded, errorCode stays 0
        // and message stays empty.
        if (SQLInstallerError(1, &code, message, sizeof message, &length) != SQL_NO_DATA) {
            result.errorCode = code;
            result.message = message;
        }
    }
    return result;
}

namespace {

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    SQLCHAR state[6];
    SQLCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Records are numbered from 1. The loop ends at the first call that does not succeed, normally
    // SQL_NO_DATA once all are read. Each record adds "STATE message; ".
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)); ++i)
        text += std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message) + "; ";
    return text;
}

struct Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool connected = false;
    // The statement is freed before disconnecting, and the connection is freed only after.
    // connected is set only after a successful connect, so a failed connect is never disconnected.
    ~Handles()
    {
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (connected)
            SQLDisconnect(dbc);
        if (dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

} // namespace

QueryRows query(const std::string& connectString, const std::string& sql)
{
    Handles h;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env);
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(h.dbc, nullptr, (SQLCHAR*)connectString.c_str(), SQL_NTS, out, sizeof out,
                                        &outLength, SQL_DRIVER_NOPROMPT)))
        throw std::runtime_error("cannot connect with \"" + connectString + "\": " + diagnostics(SQL_HANDLE_DBC, h.dbc));
    h.connected = true;
    SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &h.stmt);
    if (!SQL_SUCCEEDED(SQLExecDirect(h.stmt, (SQLCHAR*)sql.c_str(), SQL_NTS)))
        throw std::runtime_error("query failed: " + sql + ": " + diagnostics(SQL_HANDLE_STMT, h.stmt));
    SQLSMALLINT columns = 0;
    SQLNumResultCols(h.stmt, &columns);
    QueryRows rows;
    while (SQL_SUCCEEDED(SQLFetch(h.stmt))) {
        auto& row = rows.emplace_back();
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            std::string value;
            bool isNull = false;
            char buffer[4096];
            for (;;) {
                SQLLEN indicator = 0;
                const SQLRETURN rc = SQLGetData(h.stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                // SQL_NO_DATA means the column has nothing more to give, so the value is kept as
                // collected so far.
                if (rc == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(rc))
                    throw std::runtime_error("cannot read column " + std::to_string(c) + ": " +
                                             diagnostics(SQL_HANDLE_STMT, h.stmt));
                if (indicator == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                // A truncated part fills the buffer with sizeof buffer - 1 characters and a NUL,
                // and the next SQLGetData goes on from there. For example, a 5000-character value
                // first gives indicator 5000 and adds 4095 characters. The second call returns the
                // last 905 with SQL_SUCCESS, which ends the loop.
                const bool truncated = rc == SQL_SUCCESS_WITH_INFO &&
                                       (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
                value += truncated ? std::string(buffer, sizeof buffer - 1) : std::string(buffer);
                if (!truncated)
                    break;
            }
            row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
        }
    }
    return rows;
}

ProgramResult runWithInput(const std::vector<std::string>& argv, const std::string& input)
{
    TempDir dir;
    const fs::path inputFile = dir / "input";
    std::ofstream(inputFile, std::ios::binary) << input;
    int pipefd[2];
    if (pipe(pipefd) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard input reads the file, standard output and error both go to the pipe's
    // write end, and the read end is closed.
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read() reaches end of file once the child and its
    // copies have closed theirs.
    close(pipefd[1]);
    ProgramResult result;
    if (rc != 0) {
        close(pipefd[0]);
        // When the spawn fails, exitCode stays -1 and the output says so.
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testenv::odbc
