/*
 * Opens an ODBC connection to the data source "MYOB" in a workspace made for each object, and runs
 * queries and statements on it. Queries return a row count, or -2 when the text is empty or no
 * rows come back. Statements return true once executed. Transactions act on the workspace, so they
 * cover what runs through this object's connection. MyobTableConnection adapts the object to
 * TableConnection so table code can use it like any other connection.
 */
#include "myob_conn.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vb/error.hpp"

namespace tessadeck {

namespace {
constexpr int32_t kNoRows = -2;
constexpr int32_t kExecuteOptions = 2;
}  // namespace

MyobConnImpl::MyobConnImpl() {
    vb::trapped(" (clsMYOBConn.Class_Initialize)", [&] {
        workspace_ = dao::engine().CreateWorkspace("NewODBCWorkspace", "", "", dao::dbUseODBC);
        connection_ = workspace_->OpenConnection("MYOB", 0, true, "ODBC;UID=;PWD=;DSN=MYOB");
    });
}

MyobConnImpl::~MyobConnImpl() { closeOnRelease(connection_, workspace_); }

int32_t MyobConnImpl::ExecDSNSQL(const std::string& vsQuery, com::ComPtr<dao::Recordset>& roResults) {
    if (vsQuery.empty()) return kNoRows;
    roResults = connection_->OpenRecordset(vsQuery, dao::dbOpenDynaset);
    // EOF right after opening means no rows; the recordset is still handed back to the caller.
    if (roResults->get_Eof()) return kNoRows;
    roResults->MoveLast();
    // A driver may report -1 for "unknown"; the count is only used to tell rows from none.
    const int64_t count = std::llabs(static_cast<int64_t>(roResults->get_RecordCount()));
    roResults->MoveFirst();
    // The absolute value is clamped to INT32_MAX before narrowing; e.g. a reported -1 returns 1.
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

bool MyobConnImpl::ExecDSNActionSQL(const std::string& vsQuery, vb::Variant&) {
    if (!vsQuery.empty()) connection_->Execute(vsQuery, kExecuteOptions);
    return true;
}

void MyobConnImpl::RollBackTrans() { workspace_->Rollback(); }
void MyobConnImpl::CommitTrans() { workspace_->CommitTrans(0); }
void MyobConnImpl::BeginTrans() { workspace_->BeginTrans(); }

namespace {

// The table frame's view of a clsMYOBConn.
class MyobTableConnection final : public TableConnection {
public:
    MyobTableConnection() : conn_(com::make<MyobConnImpl>()) {}
    int32_t query(const std::string& sql, com::ComPtr<dao::Recordset>& results) override {
        return conn_->ExecDSNSQL(sql, results);
    }
    bool execute(const std::string& sql) override {
        // ExecDSNActionSQL ignores its second parameter, so Missing only fills the slot.
        vb::Variant unused = vb::Missing;
        return conn_->ExecDSNActionSQL(sql, unused);
    }

private:
    com::ComPtr<MyobConnImpl> conn_;
};

}  // namespace

// Each call makes a new clsMYOBConn, with its own workspace and connection, held by the returned
// adapter.
std::shared_ptr<TableConnection> openMyobConnection() { return std::make_shared<MyobTableConnection>(); }

}  // namespace tessadeck
