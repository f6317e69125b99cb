#pragma once
// clsMYOBConn: a read-only connection to the ODBC data source "MYOB" in an ODBCDirect workspace of
// its own ("NewODBCWorkspace"), opened on creation and closed on release. Errors: creation re-raises
// with " (clsMYOBConn.Class_Initialize)"; queries, statements and transactions pass errors
// unchanged; a failure while closing is swallowed (a release has no caller to report to), having
// been labelled " (clsDAOConn.Class_Terminate)".

#include <memory>
#include <string>

#include "com/object.hpp"
#include "dao/dao.hpp"
#include "table_connection.hpp"
#include "tessadeck/myob_conn.hpp"

namespace tessadeck {

class MyobConnImpl final : public com::Object<MyobConnImpl, _clsMYOBConn> {
public:
    MyobConnImpl();
    ~MyobConnImpl() override;

    std::string get_DSN() override { return dsn_; }
    void let_DSN(const std::string& v) override { dsn_ = v; }
    std::string get_databaseName() override { return databaseName_; }
    void let_databaseName(const std::string& v) override { databaseName_ = v; }
    int32_t ExecDSNSQL(const std::string& vsQuery, com::ComPtr<dao::Recordset>& roResults) override;
    bool ExecDSNActionSQL(const std::string& vsQuery, vb::Variant& rlRecs) override;
    void RollBackTrans() override;
    void CommitTrans() override;
    void BeginTrans() override;

private:
    std::shared_ptr<dao::Workspace> workspace_;
    std::shared_ptr<dao::Connection> connection_;
    std::string dsn_;
    std::string databaseName_;
};

}  // namespace tessadeck
