#include "shared_workspace_connection.hpp"

#include <memory>
#include <string>

#include "dao_conn.hpp"
#include "globals.hpp"

namespace tessadeck {

namespace {

// The operations under way, and the connection they share once one of them asked for it.
struct Shared {
    int operations = 0;
    std::string path;  // the workspace path `connection` was opened on
    std::shared_ptr<TableConnection> connection;
};
Shared& shared() {
    static Shared state;
    return state;
}

}  // namespace

SharedWorkspaceConnection::SharedWorkspaceConnection() { ++shared().operations; }

SharedWorkspaceConnection::~SharedWorkspaceConnection() {
    Shared& s = shared();
    if (--s.operations > 0) return;
    s.connection.reset();
    s.path.clear();
}

std::shared_ptr<TableConnection> openWorkspaceConnection() {
    Shared& s = shared();
    if (s.operations > 0 && s.connection && s.path == Globals::gsDatabaseName) return s.connection;
    auto connection = std::make_shared<clsDAOConn>();
    if (s.operations > 0 && !s.connection) {
        s.connection = connection;
        s.path = Globals::gsDatabaseName;
    }
    return connection;
}

}  // namespace tessadeck
