#pragma once
// Scripted client tables for the client record and collection tests: the 108 columns in
// lower case, and rows built from a default value per kind with named columns overridden.

#include <map>

#include "ao_clients_impl.hpp"
#include "recordlib_test_support.hpp"
#include "vb/strings.hpp"

namespace aotest {

inline std::vector<std::string> clientColumns() {
    std::vector<std::string> names;
    for (const auto& c : tessadeck::ao::clientsDecl().columns) names.push_back(vb::LCase(c.name));
    return names;
}

// A row whose every column holds a value its property accepts, `overrides` (by lower-case
// column name) replacing them.
inline std::vector<vb::Variant> clientRow(const std::map<std::string, vb::Variant>& overrides) {
    std::vector<vb::Variant> row;
    for (const auto& c : tessadeck::ao::clientsDecl().columns) {
        const std::string name = vb::LCase(c.name);
        if (auto o = overrides.find(name); o != overrides.end()) {
            row.push_back(o->second);
            continue;
        }
        switch (c.kind) {
            case tessadeck::frame::SetterKind::Text: row.push_back(vb::Variant(name + "-text")); break;
            case tessadeck::frame::SetterKind::Date: row.push_back(vb::Variant(vb::Date::fromParts(2004, 7, 1))); break;
            default: row.push_back(vb::Variant(1)); break;
        }
    }
    return row;
}

inline fakedao::Table clientTable(const std::vector<std::map<std::string, vb::Variant>>& rows) {
    fakedao::Table table{clientColumns(), {}, std::nullopt};
    for (const auto& r : rows) table.rows.push_back(clientRow(r));
    return table;
}

inline const char* const kAllClients = "SELECT  * FROM clients ";

}  // namespace aotest
