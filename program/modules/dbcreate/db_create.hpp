#pragma once
// DBCreate: builds a new, empty contacts workspace database: the 37 tables of the workspace
// schema with their fields and single-field indexes, then the workspace password.
//
// Every engine step runs with its error caught and kept as the pending error; checks read
// it, and ShowDBError shows it in a message box ("<context>\r<number> : <description>",
// critical icon, OK) and clears it. A failed field or index is shown and the build goes on;
// a failed table step stops it.
//
// The result is False when the workspace is complete and closed, True otherwise (a failed
// field, index, password or close step included), so a workspace missing a part never counts
// as built. After a stop the partly built database is closed, so the next build can delete
// the file and start again.

#include <memory>
#include <optional>
#include <string>

#include "dao/dao.hpp"
#include "schema/definition_records.hpp"
#include "vb/error.hpp"

namespace dbcreate {

// The error a step left behind, if any; one per build.
struct PendingError {
    std::optional<vb::Error> error;
    int32_t number() const { return error ? error->number() : 0; }
    // Runs one engine step; an error it raises becomes the pending error.
    template <class F>
    void attempt(F&& step) {
        try {
            step();
        } catch (...) {
            error = vb::currentError("DAO");
        }
    }
};

// Shows the pending error under `context` and clears it.
void ShowDBError(PendingError& pending, const std::string& context);

// Creates the field `def` describes on `table`, reports its own failures and clears `def`.
// True when it reported a failure.
bool CreateField(PendingError& pending, dao::TableDef& table, schema::FieldDef& def);

// Creates the index `def` describes on the stored `table`, reports its own failures and
// clears `def` (its Fields keep their length). True when it reported a failure.
bool AddIndex(PendingError& pending, dao::TableDef& table, schema::IndexDef& def);

// Builds the workspace at `path` with `password` (never shown or logged) through `engine`.
// False on success, True on failure; see above.
bool CreateContactsDB(const std::string& path, const std::string& password, dao::DBEngine& engine);

// The same through the process's engine, with the workspace password setting.
bool CreateContactsDB(const std::string& path);

}  // namespace dbcreate
