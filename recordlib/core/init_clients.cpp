#include "init_clients.hpp"

#include "globals.hpp"
#include "vb/error.hpp"

namespace tessadeck {

void InitClientsImpl::let_databaseName(const std::string& vData) {
    vb::trapped(" (clsInitClients.databaseName)", [&] { Globals::gsDatabaseName = vData; });
}

std::string InitClientsImpl::get_databaseName() {
    return vb::trapped(" (clsInitClients.databaseName)", [&] { return Globals::gsDatabaseName; });
}

}  // namespace tessadeck
