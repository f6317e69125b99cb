#pragma once
// Passes every statement sent to a database or connection to the installed observer.
#include <string>

namespace dao {
void notifyStatement(const std::string& statement);
// For a read-only database or connection: a statement other than a SELECT is passed to the
// observer, as sent, and refused with 3027.
void refuseUnlessSelect(const std::string& statement, const char* source);
}
