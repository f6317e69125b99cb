#pragma once
// The Jet workspace: opens and creates workspace databases, and runs the transactions that
// span every database opened through it (a savepoint level on each open file).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dao/dao.hpp"
#include "shared_file.hpp"

namespace dao {

class JetWorkspace final : public Workspace, public std::enable_shared_from_this<JetWorkspace> {
public:
    explicit JetWorkspace(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    int16_t Type() const override { return dbUseJet; }
    std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                           const std::string& connect) override;
    std::shared_ptr<Connection> OpenConnection(const std::string& name, int32_t options, bool readOnly,
                                               const std::string& connect) override;
    void BeginTrans() override;
    void CommitTrans(int32_t options) override;
    void Rollback() override;
    void Close() override;

    std::shared_ptr<Database> CreateDatabase(const std::string& path, const std::string& locale);

private:
    // CommitTrans or Rollback of the innermost level on every file in the transaction.
    void endLevel(bool commit);
    // Brings a file opened through this workspace into its open transactions; returns it.
    std::shared_ptr<SharedFile> enlist(std::shared_ptr<SharedFile> file);

    std::string name_;
    int level_ = 0;
    std::vector<std::weak_ptr<SharedFile>> opened_;
    std::vector<std::shared_ptr<SharedFile>> inTransaction_;  // kept open until the outcome
};

// The value of the first part of a connect string ("MS Access;pwd=...", "DSN=...;PWD=...")
// whose key, blanks around it aside, is `key` in any letter case; "" when no part has that key.
std::string connectValue(std::string_view connect, std::string_view key);
// The password in a Jet connect string, "" when it names none.
inline std::string passwordFromConnect(const std::string& connect) { return connectValue(connect, "pwd"); }

}  // namespace dao
