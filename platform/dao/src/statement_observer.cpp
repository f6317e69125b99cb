/*
 * Keeps one process-wide observer that every reported statement is passed to. A read-only caller
 * refuses anything but a SELECT.
 */
#include "statement_observer.hpp"

#include "dao/dao.hpp"
#include "jet_errors.hpp"
#include "jet_sql.hpp"

namespace dao {
namespace {
StatementObserver& observer() {
    // A function-local static is built on first use, so setting and notifying work in any order.
    static StatementObserver o;
    return o;
}
}  // namespace

void setStatementObserver(StatementObserver o) { observer() = std::move(o); }

void notifyStatement(const std::string& statement) {
    if (observer()) observer()(statement);
}

void refuseUnlessSelect(const std::string& statement, const char* source) {
    if (jet::translateStatement(statement).kind == jet::StatementKind::Select) return;
    notifyStatement(statement);
    jet::raise(jet::kReadOnly, source);
}

}  // namespace dao
