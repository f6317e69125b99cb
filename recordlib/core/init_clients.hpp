#pragma once
// clsInitClients: the library-wide shared state; every instance reads and writes Globals.

#include "com/object.hpp"
#include "tessadeck/init_clients.hpp"

namespace tessadeck {

class InitClientsImpl final : public com::Object<InitClientsImpl, _clsInitClients> {
public:
    // Stores the path unchanged; opens and tests nothing.
    void let_databaseName(const std::string& vData) override;
    std::string get_databaseName() override;
};

}  // namespace tessadeck
