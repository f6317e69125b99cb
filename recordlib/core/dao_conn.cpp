#include "dao_conn.hpp"

#include "globals.hpp"
#include "registry/registry.hpp"
#include "tessaline/workspace_password.hpp"
#include "vb/error.hpp"

namespace tessadeck {

namespace {

// The workspace password as the first connection after the workspace path was given read it from
// the registry file. Every table collection opens a connection of its own, and reading the setting
// reads the whole registry file, so it is read once per path given. The program creates each
// workspace with the stored password before it gives the path, so the kept value is a fresh read's.
struct KnownPassword {
    bool known = false;
    std::string registryFile;
    std::string password;
};
KnownPassword& knownPassword() {
    static KnownPassword kept;
    return kept;
}

std::string workspacePassword() {
    KnownPassword& kept = knownPassword();
    const registry::Registry settings;
    const std::string& registryFile = settings.file().native();
    if (!kept.known || kept.registryFile != registryFile) {
        std::string password = tessaline::workspacePassword();
        kept = {true, registryFile, std::move(password)};
    }
    return kept.password;
}

}  // namespace

void forgetWorkspacePassword() { knownPassword() = {}; }

clsDAOConn::clsDAOConn() {
    vb::trapped(" (clsDAOConn.Class_Initialize)", [&] {
        workspace_ = dao::engine().Workspaces(0);
        database_ = dao::engine().OpenDatabase(Globals::gsDatabaseName, false, false,
                                               "MS Access;pwd=" + workspacePassword());
    });
}

clsDAOConn::~clsDAOConn() { closeOnRelease(database_, workspace_); }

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

}  // namespace tessadeck
