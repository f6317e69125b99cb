#pragma once
// Data access in the manner of DAO 3.6: the workspace database (Jet's behaviour over SQLite)
// and ODBCDirect connections (over unixODBC). Only what the system calls is here.
//
// Errors are vb::Error with Jet's numbers and texts, source "DAO.Database", "DAO.Workspace",
// "DAO.Connection", "DAO.TableDef", "DAO.Field", "DAO.Index" or "DAO.Recordset" as the
// object that raised it; ODBC errors carry the driver's message (never a password).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/batch.hpp"
#include "dao/recordset.hpp"

namespace dao {

// Field type codes and attribute bits.
enum FieldType : int16_t { dbBoolean = 1, dbLong = 4, dbCurrency = 5, dbDate = 8, dbText = 10, dbMemo = 12 };
enum FieldAttribute : int32_t { dbFixedField = 1, dbVariableField = 2, dbAutoIncrField = 16 };
// Recordset types and execute options the system passes.
enum RecordsetType : int16_t { dbOpenDefault = -1, dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };
enum WorkspaceType : int16_t { dbUseODBC = 1, dbUseJet = 2 };

// A field definition: made by TableDef::CreateField, filled, then appended. Property sets
// are checked as Jet checks them (a Size on a non-Text field, a change after append ...).
class FieldDef {
public:
    virtual ~FieldDef() = default;
    virtual std::string Name() const = 0;
    virtual int16_t Type() const = 0;
    virtual int32_t Size() const = 0;
    virtual void setSize(int32_t size) = 0;
    virtual bool AllowZeroLength() const = 0;
    virtual void setAllowZeroLength(bool allow) = 0;
    virtual int32_t Attributes() const = 0;
    virtual void setAttributes(int32_t attributes) = 0;
    virtual std::string DefaultValue() const = 0;
    virtual void setDefaultValue(const std::string& expression) = 0;
    virtual int16_t OrdinalPosition() const = 0;
    virtual void setOrdinalPosition(int16_t position) = 0;
    virtual bool Required() const = 0;
    virtual void setRequired(bool required) = 0;
    virtual std::string ValidationRule() const = 0;
    virtual void setValidationRule(const std::string& rule) = 0;
    virtual std::string ValidationText() const = 0;
    virtual void setValidationText(const std::string& text) = 0;
};

class IndexDef {
public:
    virtual ~IndexDef() = default;
    virtual std::string Name() const = 0;
    virtual bool Primary() const = 0;
    virtual void setPrimary(bool) = 0;
    virtual bool Unique() const = 0;
    virtual void setUnique(bool) = 0;
    virtual bool Required() const = 0;
    virtual void setRequired(bool) = 0;
    virtual bool IgnoreNulls() const = 0;
    virtual void setIgnoreNulls(bool) = 0;
    virtual bool Clustered() const = 0;
    virtual void setClustered(bool) = 0;
    // Index.CreateField then Index.Fields.Append, as one call per key field.
    virtual void appendField(const std::string& fieldName) = 0;
    virtual std::vector<std::string> FieldNames() const = 0;
};

class TableDef {
public:
    virtual ~TableDef() = default;
    virtual std::string Name() const = 0;
    // size: std::nullopt leaves Jet's default for the type.
    virtual std::shared_ptr<FieldDef> CreateField(const std::string& name, int16_t type,
                                                  std::optional<int32_t> size = std::nullopt) = 0;
    virtual void appendField(const std::shared_ptr<FieldDef>& field) = 0;     // Fields.Append
    virtual std::shared_ptr<IndexDef> CreateIndex(const std::string& name) = 0;
    virtual void appendIndex(const std::shared_ptr<IndexDef>& index) = 0;     // Indexes.Append
    // Read back, in ordinal order (ties in order of appending) / in order of appending.
    virtual std::vector<std::shared_ptr<FieldDef>> Fields() const = 0;
    virtual std::vector<std::shared_ptr<IndexDef>> Indexes() const = 0;
};

class Database {
public:
    virtual ~Database() = default;
    virtual std::string Name() const = 0;  // the file's path
    virtual std::shared_ptr<TableDef> CreateTableDef(const std::string& name) = 0;
    virtual void appendTableDef(const std::shared_ptr<TableDef>& table) = 0;  // TableDefs.Append
    virtual std::vector<std::shared_ptr<TableDef>> TableDefs() const = 0;
    virtual std::shared_ptr<TableDef> tableDef(const std::string& name) const = 0;  // 3265 if absent
    // Exactly one statement; raises on every refusal with Jet's number.
    virtual void Execute(const std::string& sql, int32_t options = 0) = 0;
    virtual int32_t RecordsAffected() const = 0;
    virtual com::ComPtr<Recordset> OpenRecordset(const std::string& sql, int16_t type = dbOpenDefault,
                                                 int32_t options = 0) = 0;
    virtual void NewPassword(const std::string& oldPassword, const std::string& newPassword) = 0;
    virtual void Close() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::string Name() const = 0;
    virtual com::ComPtr<Recordset> OpenRecordset(const std::string& sql, int16_t type = dbOpenDynaset,
                                                 int32_t options = 0) = 0;
    virtual void Execute(const std::string& sql, int32_t options = 0) = 0;
    virtual void Close() = 0;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual std::string Name() const = 0;
    virtual int16_t Type() const = 0;
    // Jet workspaces only. `connect` is "MS Access;pwd=<password>" or "".
    virtual std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive = false,
                                                   bool readOnly = false, const std::string& connect = "") = 0;
    // ODBCDirect workspaces only. `connect` is "ODBC;UID=...;PWD=...;DSN=..."; never prompts.
    virtual std::shared_ptr<Connection> OpenConnection(const std::string& name, int32_t options, bool readOnly,
                                                       const std::string& connect) = 0;
    // Spans every database or connection opened through this workspace.
    virtual void BeginTrans() = 0;
    virtual void CommitTrans(int32_t options = 0) = 0;
    virtual void Rollback() = 0;
    virtual void Close() = 0;
};

class DBEngine {
public:
    virtual ~DBEngine() = default;
    // The default Jet workspace (index 0), one per process.
    virtual std::shared_ptr<Workspace> Workspaces(int index) = 0;
    virtual std::shared_ptr<Workspace> CreateWorkspace(const std::string& name, const std::string& user,
                                                       const std::string& password, int16_t type) = 0;
    // In the default workspace. Refuses an existing file (3204).
    virtual std::shared_ptr<Database> CreateDatabase(const std::string& path, const std::string& locale,
                                                     int32_t options = 0) = 0;
    virtual std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive = false,
                                                   bool readOnly = false, const std::string& connect = "") = 0;
};

DBEngine& engine();

// Sees every statement sent to any database or connection, as text, before it runs.
// Tests install one; an empty function removes it.
using StatementObserver = std::function<void(const std::string& statement)>;
void setStatementObserver(StatementObserver observer);

}  // namespace dao
