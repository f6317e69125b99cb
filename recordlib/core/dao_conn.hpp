#pragma once
// clsDAOConn: the library's private connection to the contacts workspace database. Opens
// the file named by Globals::gsDatabaseName (read once, now) in the engine's default
// workspace, shared and writable, with the workspace password; closes it when released.
//
// Errors: creation re-raises with " (clsDAOConn.Class_Initialize)"; queries and statements
// pass errors unchanged; a failure while closing is swallowed (nothing can catch it there).
// The workspace password is read from the registry by the first connection after
// forgetWorkspacePassword() (called whenever the workspace path is given) and kept while the
// registry file the environment names stays the same.

#include <memory>
#include <string>

#include "dao/dao.hpp"
#include "table_connection.hpp"

namespace tessadeck {

// Makes the next connection read the workspace password from the registry again.
void forgetWorkspacePassword();

class clsDAOConn final : public TableConnection {
public:
    clsDAOConn();
    ~clsDAOConn() override;
    clsDAOConn(const clsDAOConn&) = delete;
    clsDAOConn& operator=(const clsDAOConn&) = delete;

    // Row count as the engine reports it after MoveLast (not made absolute), or -2.
    int32_t ExecSQL(const std::string& vsQuery, com::ComPtr<dao::Recordset>& roResults);
    bool ExecActionSQL(const std::string& vsQuery);

    int32_t query(const std::string& sql, com::ComPtr<dao::Recordset>& results) override {
        return ExecSQL(sql, results);
    }
    bool execute(const std::string& sql) override { return ExecActionSQL(sql); }

private:
    std::shared_ptr<dao::Workspace> workspace_;
    std::shared_ptr<dao::Database> database_;
};

}  // namespace tessadeck
