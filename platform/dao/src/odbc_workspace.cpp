/*
 * Opens ODBC connections for a workspace, runs statements on them and reads whole result sets into
 * memory. OpenConnection strips an "odbc;" prefix and connects without prompting. It wraps the
 * handle in an OdbcLink, which the OdbcConnection owns and the workspace tracks weakly in links_.
 * OpenRecordset describes each column, maps its SQL type to a DAO type and fetches every row
 * through fetchValue before returning. Transactions are one level deep: BeginTrans turns
 * auto-commit off on each live link, and ending the transaction commits or rolls back each link
 * and turns auto-commit back on. Error text carries the driver's diagnostics, with the connect
 * string's password replaced by "***".
 */
#include "odbc_workspace.hpp"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "jet_errors.hpp"
#include "jet_workspace.hpp"
#include "result_set.hpp"
#include "statement_observer.hpp"
#include "windows1252.hpp"
#include "vb/ascii.hpp"
#include "vb/error.hpp"

namespace dao {
namespace {

// One environment handle serves the whole process and is allocated on first use. If allocation
// raises, the static stays uninitialized and the next call tries again. ODBC 3 behaviour is
// requested before any connection handle is taken from it.
SQLHENV environment() {
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) {
            jet::raise(jet::kOdbcCallFailed, jet::kConnection, "no ODBC environment");
        }
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

std::string withoutSecret(std::string text, const std::string& secret) {
    // An empty secret would be found at every position, so it changes nothing.
    if (secret.empty()) return text;
    for (size_t at; (at = text.find(secret)) != std::string::npos;) text.replace(at, secret.size(), "***");
    return text;
}

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string out;
    // Records are read from 1 upward until SQLGetDiagRec stops succeeding, which it does after the
    // last one. Each record becomes "[state] message (native)", separated by a space.
    for (SQLSMALLINT i = 1;; ++i) {
        // Room for a five-character SQLSTATE and its terminating NUL.
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {0};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length))) break;
        if (!out.empty()) out += " ";
        out += "[" + std::string(reinterpret_cast<char*>(state)) + "] " + reinterpret_cast<char*>(message) + " (" +
               std::to_string(native) + ")";
    }
    return out;
}

}  // namespace

// One open ODBC connection; shared by the Connection object and its workspace's transactions.
struct OdbcLink {
    SQLHDBC dbc = SQL_NULL_HDBC;
    std::string secret;  // the connect string's password, kept only to scrub messages
    bool readOnly = false;

    ~OdbcLink() { close(); }
    // The handle is nulled after freeing, so a second close and the destructor do nothing.
    void close() {
        if (dbc == SQL_NULL_HDBC) return;
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc = SQL_NULL_HDBC;
    }
    [[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle) const {
        // Raises with the handle's diagnostics, scrubbed of the password.
        jet::raise(jet::kOdbcCallFailed, jet::kConnection, withoutSecret(diagnostics(type, handle), secret));
    }
    void setAutoCommit(bool on) {
        const SQLRETURN rc = SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                               reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_DBC, dbc);
    }
    void endTransaction(bool commit) {
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_DBC, dbc);
        // Auto-commit comes back on once the workspace transaction is over. A failed SQLEndTran
        // raises before this step, so auto-commit stays off.
        setAutoCommit(true);
    }
};

namespace {

// Frees its handle when it leaves scope, including when a later call raises.
struct Statement {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ~Statement() {
        if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
};

// The DAO type a column of `sqlType` reads as; its values are fetched as that type.
int16_t daoType(SQLSMALLINT sqlType) {
    // Character, binary and any unlisted types fall to dbText and are fetched as text.
    switch (sqlType) {
        case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: return dbLong;
        case SQL_BIT: return dbBoolean;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_NUMERIC: case SQL_DECIMAL: return kDoubleType;
        case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_TYPE_TIME: case SQL_DATE: case SQL_TIMESTAMP:
            return dbDate;
        default: return dbText;
    }
}

// Fetches a value of the fixed-size C type `cType` into `value`; false when it is Null.
template <class T>
bool fetchFixed(const OdbcLink& link, SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, cType, &value, sizeof value, &indicator))) link.fail(SQL_HANDLE_STMT, stmt);
    return indicator != SQL_NULL_DATA;
}

vb::Variant fetchValue(const OdbcLink& link, SQLHSTMT stmt, SQLUSMALLINT column, int16_t type) {
    switch (type) {
        case dbLong: {
            SQLBIGINT v = 0;
            if (!fetchFixed(link, stmt, column, SQL_C_SBIGINT, v)) return vb::Null;
            // A value outside 32 bits, such as 3000000000, becomes a Double instead of wrapping.
            if (v >= INT32_MIN && v <= INT32_MAX) return vb::Variant(static_cast<int32_t>(v));
            return vb::Variant(static_cast<double>(v));
        }
        case dbBoolean: {
            SQLCHAR v = 0;
            if (!fetchFixed(link, stmt, column, SQL_C_BIT, v)) return vb::Null;
            return vb::Variant(v != 0);
        }
        case kDoubleType: {
            double v = 0;
            if (!fetchFixed(link, stmt, column, SQL_C_DOUBLE, v)) return vb::Null;
            return vb::Variant(v);
        }
        case dbDate: {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!fetchFixed(link, stmt, column, SQL_C_TYPE_TIMESTAMP, ts)) return vb::Null;
            // A TIME column fetched as a timestamp has year 0. It gets the date 1899-12-30 so the
            // value holds only the time of day.
            if (ts.year == 0) ts.year = 1899, ts.month = 12, ts.day = 30;  // a time of day alone
            return vb::Variant(vb::Date::fromParts(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
        }
        default: break;
    }
    std::string text;
    char buffer[4096];
    // Text is read in chunks of at most 4095 bytes plus the driver's NUL. For 5000 bytes, the
    // first call reports 5000 and SQL_SUCCESS_WITH_INFO, and 4095 are appended; the second reports
    // 905 and SQL_SUCCESS.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA arrives when a previous chunk already ended the value.
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) link.fail(SQL_HANDLE_STMT, stmt);
        if (indicator == SQL_NULL_DATA) return vb::Null;
        const size_t got = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))
                               ? sizeof buffer - 1
                               : static_cast<size_t>(indicator);
        text.append(buffer, got);
        if (rc == SQL_SUCCESS) break;  // SQL_SUCCESS_WITH_INFO: truncated, more to come
    }
    // The driver hands over the company file's bytes as they are stored; a file written on
    // Windows holds Windows-1252 text, which the rest of the system cannot take as UTF-8.
    return vb::Variant(utf8OrWindows1252(std::move(text)));
}

class OdbcConnection final : public Connection {
public:
    OdbcConnection(std::string name, std::shared_ptr<OdbcLink> link) : name_(std::move(name)), link_(std::move(link)) {}

    std::string Name() const override { return name_; }

    // Every row is fetched before the recordset is returned. The statement is freed when s leaves
    // scope.
    com::ComPtr<Recordset> OpenRecordset(const std::string& sql, int16_t, int32_t) override {
        OdbcLink& link = open();
        Statement s = run(link, sql);
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(s.stmt, &columns))) link.fail(SQL_HANDLE_STMT, s.stmt);
        ResultSet result;
        std::vector<ResultColumn> described;
        described.reserve(static_cast<size_t>(std::max<SQLSMALLINT>(columns, 0)));
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns); ++i) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!SQL_SUCCEEDED(SQLDescribeCol(s.stmt, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable))) {
                link.fail(SQL_HANDLE_STMT, s.stmt);
            }
            // The driver's column size is clamped to INT32_MAX to fit the field.
            described.push_back({reinterpret_cast<char*>(name), daoType(type),
                                 static_cast<int32_t>(std::min<SQLULEN>(size, INT32_MAX))});
        }
        // Each value is fetched as its column's DAO type, so the row types follow daoType.
        result.columns = std::make_shared<const ResultColumns>(std::move(described));
        const ResultColumns& fetched = *result.columns;
        for (;;) {
            const SQLRETURN rc = SQLFetch(s.stmt);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) link.fail(SQL_HANDLE_STMT, s.stmt);
            std::vector<vb::Variant> row;
            row.reserve(static_cast<size_t>(columns));  // grown step by step, a wide table's rows leave the heap fragmented
            for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns); ++i) {
                row.push_back(fetchValue(link, s.stmt, i, fetched[i - 1].type));
            }
            result.rows.push_back(std::move(row));
        }
        return makeRecordset(std::move(result), CountConvention::UnknownUntilEnd);
    }

    void Execute(const std::string& sql, int32_t) override { run(open(), sql); }

    // Disconnects the shared link, so later calls through this object raise kObjectInvalid in
    // open(). The workspace's weak entry expires once it is reset here.
    void Close() override {
        if (link_) link_->close();
        link_.reset();
    }

private:
    OdbcLink& open() {
        if (!link_ || link_->dbc == SQL_NULL_HDBC) jet::raise(jet::kObjectInvalid, jet::kConnection);
        return *link_;
    }
    Statement run(OdbcLink& link, const std::string& sql) {
        // A read-only connection refuses anything but a SELECT before the driver sees it.
        if (link.readOnly) refuseUnlessSelect(sql, jet::kConnection);  // the driver may ignore the access mode
        // Observers are told of the statement before it runs, even if it then fails.
        notifyStatement(sql);
        Statement s;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &s.stmt))) link.fail(SQL_HANDLE_DBC, link.dbc);
        const SQLRETURN rc = SQLExecDirect(s.stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // SQL_NO_DATA is accepted because an UPDATE or DELETE that touches no rows returns it.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) link.fail(SQL_HANDLE_STMT, s.stmt);
        return s;
    }

    std::string name_;
    std::shared_ptr<OdbcLink> link_;
};

}  // namespace

// Closing may roll back and raise, and a destructor must not throw.
OdbcWorkspace::~OdbcWorkspace() {
    try {
        Close();
    } catch (...) {
    }
}

std::shared_ptr<Database> OdbcWorkspace::OpenDatabase(const std::string&, bool, bool, const std::string&) {
    jet::raise(jet::kNotSupportedForObject, jet::kWorkspace);
}

std::shared_ptr<Connection> OdbcWorkspace::OpenConnection(const std::string& name, int32_t, bool readOnly,
                                                          const std::string& connect) {
    std::string odbc = connect;
    // "ODBC;DSN=x;PWD=y" is passed to the driver as "DSN=x;PWD=y".
    if (vb::ascii::startsWithIgnoringCase(odbc, "odbc;")) odbc = odbc.substr(5);
    // The DSN, or the connection's name when the string has none, is used only in error messages.
    const std::string dsn = connectValue(odbc, "DSN").empty() ? name : connectValue(odbc, "DSN");
    auto link = std::make_shared<OdbcLink>();
    link->secret = connectValue(odbc, "PWD");
    link->readOnly = readOnly;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &link->dbc))) {
        // A failed allocation may leave the output unset, so it is nulled before raising.
        link->dbc = SQL_NULL_HDBC;
        jet::raise(jet::kOdbcConnectionFailed, jet::kConnection, dsn);
    }
    if (readOnly) {
        // The result is not checked, which is why run() enforces read-only itself.
        SQLSetConnectAttr(link->dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    }
    SQLCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    // With no window and SQL_DRIVER_NOPROMPT, the driver fails rather than asking for missing
    // details.
    const SQLRETURN rc = SQLDriverConnect(link->dbc, nullptr, reinterpret_cast<SQLCHAR*>(odbc.data()), SQL_NTS,
                                          completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics are read before the handle is freed, since they belong to it.
        const std::string detail = withoutSecret(diagnostics(SQL_HANDLE_DBC, link->dbc), link->secret);
        SQLFreeHandle(SQL_HANDLE_DBC, link->dbc);
        link->dbc = SQL_NULL_HDBC;
        vb::RaiseError(jet::kOdbcConnectionFailed, jet::kConnection,
                       jet::describe(jet::kOdbcConnectionFailed, dsn) + (detail.empty() ? "" : " " + detail));
    }
    // A connection opened during a transaction joins it.
    if (inTransaction_) link->setAutoCommit(false);
    std::erase_if(links_, [](const std::weak_ptr<OdbcLink>& w) { return w.expired(); });
    links_.push_back(link);
    return std::make_shared<OdbcConnection>(name, std::move(link));
}

void OdbcWorkspace::BeginTrans() {
    // A second BeginTrans raises because ODBC has no nested levels.
    if (inTransaction_) jet::raise(jet::kTooManyTransactions, jet::kWorkspace);  // ODBC does not nest
    for (const auto& weak : links_) {
        if (auto link = weak.lock(); link && link->dbc != SQL_NULL_HDBC) link->setAutoCommit(false);
    }
    inTransaction_ = true;
}

void OdbcWorkspace::endTransaction(bool commit) {
    if (!inTransaction_) jet::raise(jet::kNoTransaction, jet::kWorkspace);
    // The flag is cleared before the links end, so a failure on one link still leaves the
    // workspace out of its transaction.
    inTransaction_ = false;
    for (const auto& weak : links_) {
        if (auto link = weak.lock(); link && link->dbc != SQL_NULL_HDBC) link->endTransaction(commit);
    }
}

void OdbcWorkspace::CommitTrans(int32_t) { endTransaction(true); }
void OdbcWorkspace::Rollback() { endTransaction(false); }

void OdbcWorkspace::Close() {
    // Only an open transaction is rolled back. The links stay connected, since their Connection
    // objects own them.
    if (inTransaction_) endTransaction(false);
}

}  // namespace dao
