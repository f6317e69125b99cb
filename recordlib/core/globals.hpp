#pragma once
// Library-wide variables: one copy per loaded library, shared by every object in it.

#include <string>

namespace tessadeck::Globals {

// Full path of the contacts workspace database. Written only through
// clsInitClients.databaseName; read by every workspace connection when it is created.
extern std::string gsDatabaseName;

}  // namespace tessadeck::Globals
