#include "dao_conn.hpp"

#include "globals.hpp"
#include "tessaline/workspace_password.hpp"
#include "vb/error.hpp"

namespace tessadeck {

clsDAOConn::clsDAOConn() {
    vb::trapped(" (clsDAOConn.Class_Initialize)", [&] {
        workspace_ = dao::engine().Workspaces(0);
        database_ = dao::engine().OpenDatabase(Globals::gsDatabaseName, false, false,
                                               "MS Access;pwd=" + tessaline::workspacePassword());
    });
}

clsDAOConn::~clsDAOConn() {
    try {
        vb::trapped(" (clsDAOConn.Class_Terminate)", [&] {
            if (database_) database_->Close();
            database_.reset();
            workspace_.reset();
        });
    } catch (...) {
        // A release cannot report: the database is dropped all the same.
    }
}

int32_t clsDAOConn::ExecSQL(const std::string& vsQuery, com::ComPtr<dao::Recordset>& roResults) {
    if (vsQuery.empty()) return -2;
    roResults = database_->OpenRecordset(vsQuery);
    if (roResults->get_Eof()) return -2;
    roResults->MoveLast();
    const int32_t count = roResults->get_RecordCount();
    roResults->MoveFirst();
    return count;
}

bool clsDAOConn::ExecActionSQL(const std::string& vsQuery) {
    if (!vsQuery.empty()) database_->Execute(vsQuery);
    return true;
}

void clsDAOConn::RollBackTrans() { workspace_->Rollback(); }
void clsDAOConn::CommitTrans() { workspace_->CommitTrans(0); }
void clsDAOConn::BeginTrans() { workspace_->BeginTrans(); }

std::unique_ptr<TableConnection> openWorkspaceConnection() { return std::make_unique<clsDAOConn>(); }

}  // namespace tessadeck
