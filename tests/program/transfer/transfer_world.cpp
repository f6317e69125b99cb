/*
 * Builds and tears down a private environment for whole-transfer tests. The constructor registers
 * the three servers, empties the ODBC data sources and sets the program-wide globals; the
 * destructor releases the workspace objects and resets those globals. A test then calls
 * makeCompanyFile or makeClientDatabase to generate a source file and add the "MYOB" data source
 * for it, and after that connect to create and load the workspace and set the choices, before a
 * transfer runs. The source* helpers open the generated SQLite file directly through SourceDb on
 * each call, so tests can seed and inspect it without going through ODBC or the program. Each
 * failing step throws std::runtime_error naming the step and carrying the underlying message.
 */
#include "transfer_world.hpp"

#include <odbcinst.h>
#include <sqlite3.h>

#include <stdexcept>

#include "companyfile/generate.hpp"
#include "odbc/odbc_test_env.hpp"
#include "server_registration.hpp"
#include "state/globals.hpp"
#include "vb/hooks.hpp"
#include "workspace/create_workspace.hpp"
#include "workspace/load_workspace_objects.hpp"

namespace transfertest {

namespace odbc = testenv::odbc;

namespace {

// Turns a failed ODBC configuration into a runtime_error that names the driver and gives the
// configuration's message, so a test stops at setup rather than later, when the program connects.
void addDataSource(const std::string& driver, const std::vector<std::string>& attributes) {
    const auto dsn = odbc::configDataSource(ODBC_ADD_DSN, driver, attributes);
    if (!dsn.ok) throw std::runtime_error("creating the data source \"MYOB\" (" + driver + "): " + dsn.message);
}

// An open SQLite connection to a source file, closed with the object.
class SourceDb {
public:
    // Opens read-write without SQLITE_OPEN_CREATE, so a missing file fails here instead of
    // becoming an empty database. SQLite can return a handle even when the open fails, so it is
    // closed before the throw; a null handle means allocation failed, hence the "out of memory"
    // text.
    explicit SourceDb(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("opening " + file + ": " + message);
        }
    }
    ~SourceDb() { sqlite3_close(db_); }
    // Copying is deleted so that exactly one object closes each handle.
    SourceDb(const SourceDb&) = delete;
    SourceDb& operator=(const SourceDb&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

// Only constructs the ODBC environment singleton, which has to exist before the process makes any
// ODBC call.
void TransferWorld::prepareOdbc() { odbc::OdbcTestEnv::instance(); }

TransferWorld::TransferWorld() {
    // The program folder has to exist before CreateWorkSpace builds the workspace in it, and
    // connect names this folder when that step fails.
    std::filesystem::create_directories(dir / "program");
    // Removes data sources left by an earlier world in the same process, so "MYOB" can be added
    // again.
    odbc::OdbcTestEnv::instance().clearDataSources();
    // The ScopedEnv members are already constructed when this body runs, so registration goes into
    // this world's own registry file.
    const auto r = testenv::registerServers({"libtessadeck.so", "libcontactstore.so", "libtlregistryhelper.so"});
    if (r.exitCode != 0) throw std::runtime_error("registering the servers: " + r.output);
    // Resets globals that an earlier test may have left set: MYOB mode, logging on, and no
    // completed transfer.
    globals::LoggingEnabled = true;
    globals::IsAOWorkspace = false;
    globals::TransferCompleted = false;
    globals::ConnectedCompanyName = "Harbourline Traders Pty Ltd";
}

// Clears the DoEvents hook because tests install hooks whose lambdas capture the fixture, and such
// a hook would otherwise outlive it.
TransferWorld::~TransferWorld() {
    globals::ReleaseObjects();
    globals::WorkspacePath.clear();
    globals::IsAOWorkspace = false;
    globals::TransferCompleted = false;
    globals::LoggingEnabled = false;
    vb::setDoEventsHook({});
}

// Overwrites any earlier file at companyFile, using a fixed seed.
void TransferWorld::makeCompanyFile(int cards, bool windows1252Names) {
    companyfile::MyobOptions options;
    options.cards = static_cast<std::uint32_t>(cards);
    options.seed = 11;
    options.windows1252Names = windows1252Names;
    options.overwrite = true;
    companyfile::generateMyob(companyFile, options);
    // Full names repeat in generated files; make each unique so that only a card's own earlier
    // contact is its duplicate.
    sourceSql("UPDATE Cards SET LastName = LastName || ' ' || CardRecordID WHERE LastName <> ''");
    // The data source is added after the names are rewritten and points at the same file, so the
    // program reads the unique names. For example, card 7 with last name Smith becomes "Smith 7",
    // while empty last names stay empty.
    addDataSource(odbc::kMyobDriver, odbc::myobAttributes(companyFile));
}

// Unlike makeCompanyFile, the caller chooses the path. The globals switch the program to
// Accountants Office mode with this company name, so call it before connect.
void TransferWorld::makeClientDatabase(int clients, const std::string& path) {
    companyfile::AoOptions options;
    options.clients = static_cast<std::uint32_t>(clients);
    options.seed = 5;
    options.overwrite = true;
    companyfile::generateAo(path, options);
    addDataSource(odbc::kFoxProDriver, odbc::foxProAttributes(path));
    globals::IsAOWorkspace = true;
    globals::ConnectedCompanyName = "Accountants Office";
}

// Each call opens and closes its own connection, so changes are on disk before the program reads
// the file through ODBC; an empty `file` means the company file. sqlite3_exec runs every statement
// in `sql`, and its error text is copied before it is freed.
void TransferWorld::sourceSql(const std::string& sql, const std::string& file) const {
    const SourceDb db(file.empty() ? companyFile : file);
    char* error = nullptr;
    const int rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    if (rc != SQLITE_OK) throw std::runtime_error("running " + sql + ": " + message);
}

// Throws when the prepare fails, when there is no row, or when the first column is Null, so a
// returned "" is a real empty value. The length comes from sqlite3_column_bytes, so text
// containing zero bytes is kept whole.
std::string TransferWorld::sourceText(const std::string& sql, const std::string& file) const {
    const SourceDb db(file.empty() ? companyFile : file);
    sqlite3_stmt* statement = nullptr;
    std::string text;
    bool found = false;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        text.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        found = true;
    }
    // The statement is finalized before any throw, so it never outlives the connection that
    // SourceDb closes.
    sqlite3_finalize(statement);
    if (!found) throw std::runtime_error("no value from " + sql);
    return text;
}

// Unlike sourceText, this does not throw: a statement that fails to prepare or returns no row
// gives -1, which a test can tell apart from a real count of 0. A Null first column reads as 0
// through sqlite3_column_int.
int TransferWorld::sourceCount(const std::string& sql, const std::string& file) const {
    const SourceDb db(file.empty() ? companyFile : file);
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// Prepare and step errors throw with SQLite's message. Null columns become "", so Null and empty
// text look alike; for example, SELECT 1, NULL gives one row {"1", ""}.
std::vector<std::vector<std::string>> TransferWorld::sourceRows(const std::string& sql, const std::string& file) const {
    const SourceDb db(file.empty() ? companyFile : file);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error("preparing " + sql + ": " + sqlite3_errmsg(db.get()));
    std::vector<std::vector<std::string>> rows;
    int rc;
    // The loop stops at the first result that is not a row, and anything other than SQLITE_DONE is
    // reported as an error after the statement is finalized.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, i))) : "");
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) throw std::runtime_error("running " + sql + ": " + sqlite3_errmsg(db.get()));
    return rows;
}

// Sets the choices only after the workspace is loaded, and clears TransferCompleted again so that
// a fresh transfer can follow an earlier one in the same world.
void TransferWorld::connect(const std::string& filter, const std::string& rule, const std::string& folders) {
    if (!workspace::CreateWorkSpace()) throw std::runtime_error("creating the workspace in " + (dir / "program").string());
    workspace::LoadWorkspaceObjects();
    globals::CardTypeFilter = filter;
    globals::DuplicateRule = rule;
    globals::UseOutlookFolders = folders;
    globals::TransferCompleted = false;
}

}  // namespace transfertest
