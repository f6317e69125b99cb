#include "globals.hpp"

namespace tessadeck::Globals {

std::string gsDatabaseName;

}  // namespace tessadeck::Globals
