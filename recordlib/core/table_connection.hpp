#pragma once
// What a table class needs of its connection: a query with the library's row-count
// convention and a statement. Both connection classes provide it, so the table frame does not
// care which database a table lives in.

#include <cstdint>
#include <memory>
#include <string>

#include "com/unknown.hpp"
#include "dao/recordset.hpp"
#include "vb/error.hpp"

namespace tessadeck {

class TableConnection {
public:
    virtual ~TableConnection() = default;
    // The row count with `results` on its first row, or -2 for an empty query or no rows
    // (`results` then holds the open, empty recordset, or is untouched for an empty query).
    virtual int32_t query(const std::string& sql, com::ComPtr<dao::Recordset>& results) = 0;
    // Runs `sql` (nothing for the empty text) and returns True; errors pass unchanged.
    virtual bool execute(const std::string& sql) = 0;
};

using ConnectionFactory = std::shared_ptr<TableConnection> (*)();

// A connection class's release: closes `link` (its database or connection) and lets go of it and
// of `workspace`. A failure, labelled " (clsDAOConn.Class_Terminate)", is swallowed: a release
// has no caller to report to, and both go all the same.
template <class Link, class Workspace>
void closeOnRelease(std::shared_ptr<Link>& link, std::shared_ptr<Workspace>& workspace) noexcept {
    try {
        vb::trapped(" (clsDAOConn.Class_Terminate)", [&] {
            if (link) link->Close();
            link.reset();
            workspace.reset();
        });
    } catch (...) {
    }
}

// A new connection to the data source "MYOB".
std::shared_ptr<TableConnection> openMyobConnection();
// A connection to the workspace database: the one an operation under way shares
// (shared_workspace_connection.hpp), else a new one of its own.
std::shared_ptr<TableConnection> openWorkspaceConnection();

}  // namespace tessadeck
