#pragma once
// Passes every statement sent to a database or connection to the installed observer.
#include <string>

namespace dao {
void notifyStatement(const std::string& statement);
}
