/*
 * A scripted fake of the DAO engine: dao::engine() hands out workspaces, databases and
 * connections, and each of those records every query and statement in one process-wide Script. A
 * query is answered from the results map by exact SQL text, or thrown from the failures map, which
 * is checked first. Opens and closes move openNow. openFailure, closeFailure and the onClose hook
 * let tests break or observe them. Recordsets copy their scripted Table and track the current row
 * and the rows visited to imitate DAO's RecordCount. The Script is static, so tests call reset()
 * before each case.
 */
#include "fake_dao.hpp"

#include "com/object.hpp"
#include "vb/strings.hpp"

namespace fakedao {

// A function-local static, so every fake object and every test share one Script. reset() replaces
// it with a default one.
Script& script() {
    static Script s;
    return s;
}

void reset() { script() = Script{}; }

namespace {

// Marked noreturn so value-returning callers need no return after it.
[[noreturn]] void raiseDao(int32_t number, const std::string& source, const std::string& description) {
    throw vb::Error(number, source, description);
}

// Holds its own copy of the Table. pos_ starts at 0, so the first row is current at once, as with
// a DAO open that finds rows.
class FakeRecordset final : public com::Object<FakeRecordset, dao::Recordset> {
public:
    explicit FakeRecordset(Table table) : table_(std::move(table)) {}

    bool get_BOF() override { return table_.rows.empty() || pos_ < 0; }
    bool get_Eof() override { return pos_ >= static_cast<int>(table_.rows.size()); }
    // After MoveLast, a scripted override wins. Otherwise the count is the rows visited so far,
    // capped at the table size, and 0 for an empty table. With five rows a fresh recordset reports
    // 1, and 5 after MoveLast.
    int32_t get_RecordCount() override {
        if (movedLast_ && table_.countAfterMoveLast) return *table_.countAfterMoveLast;
        return table_.rows.empty() ? 0 : std::min<int32_t>(visited_, static_cast<int32_t>(table_.rows.size()));
    }
    com::ComPtr<dao::Fields> get_Fields() override { vb::raise(vb::err::NotSupported); }
    // A number picks a column by zero-based index. Any other value is matched against the column
    // names with case folded. There is no current row at EOF or before the first row.
    vb::Variant get_Collect(const vb::Variant& item) override {
        if (get_Eof() || pos_ < 0) raiseDao(3021, "DAO.Recordset", "No current record.");
        if (item.isNumber()) {
            const int32_t i = item.toLong();
            if (i < 0 || i >= static_cast<int32_t>(table_.columns.size()))
                raiseDao(3265, "DAO.Recordset", "Item not found in this collection.");
            return table_.rows[pos_][i];
        }
        const std::string name = vb::foldCase(item.toString());
        for (size_t i = 0; i < table_.columns.size(); ++i)
            if (vb::foldCase(table_.columns[i]) == name) return table_.rows[pos_][i];
        raiseDao(3265, "DAO.Recordset", "Item not found in this collection.");
    }
    void MoveFirst() override {
        script().log.push_back("MoveFirst");
        pos_ = 0;
    }
    void MoveLast() override {
        script().log.push_back("MoveLast");
        pos_ = static_cast<int>(table_.rows.size()) - 1;
        visited_ = static_cast<int32_t>(table_.rows.size());
        movedLast_ = true;
    }
    // visited_ only grows, so moving back never lowers RecordCount.
    void MoveNext() override {
        if (get_Eof()) raiseDao(3021, "DAO.Recordset", "No current record.");
        ++pos_;
        visited_ = std::max(visited_, pos_ + 1);
    }
    void MovePrevious() override { --pos_; }
    // Counts closes so tests can check that each recordset opened was closed.
    void Close() override {
        script().log.push_back("Close recordset");
        ++script().recordsetsClosed;
    }

private:
    Table table_;
    int pos_ = 0;
    int32_t visited_ = 1;
    bool movedLast_ = false;
};

// The text is recorded before the failure check, so failed queries still show in the statements
// and the log. Each call builds a new recordset from a copy of the Table, so every open starts at
// the first row.
com::ComPtr<dao::Recordset> answer(const std::string& sql, int16_t type) {
    Script& s = script();
    s.statements.push_back(sql);
    s.log.push_back("OpenRecordset " + std::to_string(type) + " " + sql);
    if (auto f = s.failures.find(sql); f != s.failures.end()) throw f->second;
    auto r = s.results.find(sql);
    if (r == s.results.end()) raiseDao(-1, "fakedao", "unscripted query: " + sql);
    auto rs = com::make<FakeRecordset>(r->second);
    return com::ComPtr<dao::Recordset>(rs.get());
}

// Statements are recorded and may fail like queries, but they produce no result.
void run(const std::string& sql, int32_t options) {
    Script& s = script();
    s.statements.push_back(sql);
    s.log.push_back("Execute " + std::to_string(options) + " " + sql);
    if (auto f = s.failures.find(sql); f != s.failures.end()) throw f->second;
}

// openNow drops and onClose runs before closeFailure is thrown, so a close that fails still counts
// as closed.
void closing(const std::string& what) {
    Script& s = script();
    s.log.push_back("Close " + what);
    --s.openNow;
    if (s.onClose) s.onClose();
    if (s.closeFailure) throw *s.closeFailure;
}

class FakeConnection final : public dao::Connection {
public:
    std::string Name() const override { return "MYOB"; }
    com::ComPtr<dao::Recordset> OpenRecordset(const std::string& sql, int16_t type, int32_t) override {
        return answer(sql, type);
    }
    void Execute(const std::string& sql, int32_t options) override { run(sql, options); }
    void Close() override { closing("connection"); }
};

class FakeDatabase final : public dao::Database {
public:
    explicit FakeDatabase(std::string path) : path_(std::move(path)) {}
    std::string Name() const override { return path_; }
    std::shared_ptr<dao::TableDef> CreateTableDef(const std::string&) override { vb::raise(vb::err::NotSupported); }
    void appendTableDef(const std::shared_ptr<dao::TableDef>&) override { vb::raise(vb::err::NotSupported); }
    std::vector<std::shared_ptr<dao::TableDef>> TableDefs() const override { return {}; }
    std::shared_ptr<dao::TableDef> tableDef(const std::string&) const override { vb::raise(vb::err::NotSupported); }
    void Execute(const std::string& sql, int32_t options) override { run(sql, options); }
    int32_t RecordsAffected() const override { return 0; }
    com::ComPtr<dao::Recordset> OpenRecordset(const std::string& sql, int16_t type, int32_t) override {
        return answer(sql, type);
    }
    void NewPassword(const std::string&, const std::string&) override { vb::raise(vb::err::NotSupported); }
    void Close() override { closing("database"); }

private:
    std::string path_;
};

// The log entry is written before openFailure is checked, so a failed open is still logged.
// openNow rises only on success.
std::shared_ptr<dao::Database> openDatabase(const std::string& path, bool exclusive, bool readOnly,
                                            const std::string& connect) {
    Script& s = script();
    // The connect text holds the password: the log keeps only whether one was given.
    s.log.push_back("OpenDatabase " + path + " exclusive=" + std::to_string(exclusive) +
                    " readOnly=" + std::to_string(readOnly) + " connect=" + connect);
    if (s.openFailure) throw *s.openFailure;
    ++s.openNow;
    return std::make_shared<FakeDatabase>(path);
}

// Transactions are only logged under the workspace's name, and closing a workspace does not change
// openNow.
class FakeWorkspace final : public dao::Workspace {
public:
    FakeWorkspace(std::string name, int16_t type) : name_(std::move(name)), type_(type) {}
    std::string Name() const override { return name_; }
    int16_t Type() const override { return type_; }
    std::shared_ptr<dao::Database> OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                                const std::string& connect) override {
        return openDatabase(path, exclusive, readOnly, connect);
    }
    std::shared_ptr<dao::Connection> OpenConnection(const std::string& name, int32_t options, bool readOnly,
                                                    const std::string& connect) override {
        Script& s = script();
        s.log.push_back("OpenConnection " + name + " options=" + std::to_string(options) +
                        " readOnly=" + std::to_string(readOnly) + " connect=" + connect);
        if (s.openFailure) throw *s.openFailure;
        ++s.openNow;
        return std::make_shared<FakeConnection>();
    }
    void BeginTrans() override { script().log.push_back("BeginTrans " + name_); }
    void CommitTrans(int32_t options) override {
        script().log.push_back("CommitTrans " + name_ + " " + std::to_string(options));
    }
    void Rollback() override { script().log.push_back("Rollback " + name_); }
    void Close() override { script().log.push_back("Close workspace " + name_); }

private:
    std::string name_;
    int16_t type_;
};

class FakeEngine final : public dao::DBEngine {
public:
    // Only index 0 exists. The default workspace is a static, so it is the same object across
    // calls and survives reset().
    std::shared_ptr<dao::Workspace> Workspaces(int index) override {
        if (index != 0) vb::raise(vb::err::SubscriptOutOfRange);
        static auto defaultWorkspace = std::make_shared<FakeWorkspace>("#Default Workspace#", dao::dbUseJet);
        return defaultWorkspace;
    }
    // Each call logs its arguments and returns a new workspace.
    std::shared_ptr<dao::Workspace> CreateWorkspace(const std::string& name, const std::string& user,
                                                    const std::string& password, int16_t type) override {
        script().log.push_back("CreateWorkspace " + name + " user='" + user + "' password='" + password +
                               "' type=" + std::to_string(type));
        return std::make_shared<FakeWorkspace>(name, type);
    }
    std::shared_ptr<dao::Database> CreateDatabase(const std::string&, const std::string&, int32_t) override {
        vb::raise(vb::err::NotSupported);
    }
    std::shared_ptr<dao::Database> OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                                const std::string& connect) override {
        return openDatabase(path, exclusive, readOnly, connect);
    }
};

}  // namespace
}  // namespace fakedao

namespace dao {
// The one engine that the code under test reaches through dao::engine().
DBEngine& engine() {
    static fakedao::FakeEngine e;
    return e;
}
// Statements are already recorded in the Script, so the observer is ignored.
void setStatementObserver(StatementObserver) {}
}  // namespace dao
