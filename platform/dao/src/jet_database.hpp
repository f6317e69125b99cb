/*
 * JetDatabase is a Database whose name is its path and which keeps the path, the shared file and
 * the read-only flag in one shared DatabaseState. Definitions read back from the catalog can hold
 * that state weakly, so they can tell whether their database is still there.
 */
#pragma once
// A workspace database opened through a Jet workspace.

#include <memory>

#include "dao/dao.hpp"
#include "jet_definitions.hpp"

namespace dao {

class JetDatabase final : public Database {
public:
    JetDatabase(std::string path, std::shared_ptr<SharedFile> file, bool readOnly);

    std::string Name() const override { return state_->path; }
    std::shared_ptr<TableDef> CreateTableDef(const std::string& name) override;
    void appendTableDef(const std::shared_ptr<TableDef>& table) override;
    std::vector<std::shared_ptr<TableDef>> TableDefs() const override;
    std::shared_ptr<TableDef> tableDef(const std::string& name) const override;
    void Execute(const std::string& sql, int32_t options) override;
    int32_t RecordsAffected() const override { return recordsAffected_; }
    com::ComPtr<Recordset> OpenRecordset(const std::string& sql, int16_t type, int32_t options) override;
    void NewPassword(const std::string& oldPassword, const std::string& newPassword) override;
    void Close() override;

private:
    // Shared, not owned alone: TableDefImpl holds it as a weak_ptr, and Name reads the path from
    // it.
    std::shared_ptr<DatabaseState> state_;
    // Starts at 0, so RecordsAffected reports 0 until something sets it.
    int32_t recordsAffected_ = 0;
};

}  // namespace dao
