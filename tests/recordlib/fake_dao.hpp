#pragma once
// A scripted stand-in for the data-access layer, linked into the record library's unit tests
// in place of tldao: queries answer from scripted tables, every call is logged, and any
// statement, the opening or the closing can be made to fail.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dao/dao.hpp"
#include "vb/error.hpp"

namespace fakedao {

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<vb::Variant>> rows;
    // What RecordCount reports once the recordset has moved to its last row (default: the rows).
    std::optional<int32_t> countAfterMoveLast;
};

struct Script {
    std::map<std::string, Table> results;         // query text -> its rows
    std::map<std::string, vb::Error> failures;    // query or statement text -> its error
    std::optional<vb::Error> openFailure;         // OpenConnection / OpenDatabase fail
    std::optional<vb::Error> closeFailure;        // Close fails
    std::vector<std::string> log;                 // every call, in order
    std::vector<std::string> statements;          // every query and statement text, in order
    int openNow = 0;                              // connections and databases open
    int recordsetsClosed = 0;
    std::function<void()> onClose;                // runs as a connection or database closes
};

// The process's script; reset() clears it between tests.
Script& script();
void reset();

// Statements sent (queries and executes) since the last reset.
inline const std::vector<std::string>& sent() { return script().statements; }

}  // namespace fakedao
