#include "statement_observer.hpp"

#include "dao/dao.hpp"

namespace dao {
namespace {
StatementObserver& observer() {
    static StatementObserver o;
    return o;
}
}  // namespace

void setStatementObserver(StatementObserver o) { observer() = std::move(o); }

void notifyStatement(const std::string& statement) {
    if (observer()) observer()(statement);
}

}  // namespace dao
