#pragma once
// ODBCDirect over unixODBC: a workspace of connections to data sources, reached with
// SQLDriverConnect and never prompting. Results are fetched whole, like the workspace database's.
// A read-only connection asks the driver for read-only access and also refuses every statement
// but a SELECT itself, since a driver may ignore the access mode. Text values that are not valid
// UTF-8 are read as Windows-1252, each value on its own (windows1252.hpp). Failures raise 3151
// "ODBC--connection to '<dsn>' failed." or 3146 "ODBC--call failed." with the driver's diagnostics
// ("[SQLSTATE] message (native)") appended, source "DAO.Connection"; a password from the connect
// string never appears in them.

#include <memory>
#include <string>
#include <vector>

#include "dao/dao.hpp"

namespace dao {

struct OdbcLink;

class OdbcWorkspace final : public Workspace {
public:
    explicit OdbcWorkspace(std::string name) : name_(std::move(name)) {}
    ~OdbcWorkspace() override;
    std::string Name() const override { return name_; }
    int16_t Type() const override { return dbUseODBC; }
    std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                           const std::string& connect) override;
    std::shared_ptr<Connection> OpenConnection(const std::string& name, int32_t options, bool readOnly,
                                               const std::string& connect) override;
    void BeginTrans() override;
    void CommitTrans(int32_t options) override;
    void Rollback() override;
    void Close() override;

private:
    void endTransaction(bool commit);
    std::string name_;
    bool inTransaction_ = false;
    std::vector<std::weak_ptr<OdbcLink>> links_;
};

}  // namespace dao
