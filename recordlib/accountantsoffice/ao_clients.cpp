// The client record's Update and Add, and the client collection's members.

#include "ao_clients_impl.hpp"
#include "ao_search_filter.hpp"
#include "ao_statements.hpp"
#include "vb/error.hpp"

namespace tessadeck::ao {

namespace {

// Runs `sql` on a new connection, released before returning; nothing to send gives False
// and opens nothing.
bool send(const frame::TableDecl& decl, const std::string& sql) {
    if (sql.empty()) return false;
    const std::shared_ptr<TableConnection> connection = decl.connect();
    return connection->execute(sql);
}

}  // namespace

bool ClientsRecord::Update() {
    return vb::trapped(" (Clients.Update)", [&] { return send(state_.decl(), updateStatement(state_)); });
}

bool ClientsRecord::Add() {
    return vb::trapped(" (Clients_s.Insert)", [&] { return send(state_.decl(), insertStatement(state_)); });
}

// A search list: read gives the held list (a new empty one, kept, when none is held); Set keeps
// the caller's list itself.
#define TESSADECK_SEARCH_LIST_ACCESSORS(name, held)                                  \
    com::ComPtr<_Collection> ClientsCollection::get_##name() {                       \
        return vb::trapped(" (Clients_s." #name ")", [&] {                           \
            if (!held) held = NewCollection();                                       \
            return held;                                                             \
        });                                                                          \
    }                                                                                \
    void ClientsCollection::set_##name(const com::ComPtr<_Collection>& list) {       \
        vb::trapped(" (Clients_s." #name ")", [&] { held = list; });                 \
    }

TESSADECK_SEARCH_LIST_ACCESSORS(SearchBy, searchBy_)
TESSADECK_SEARCH_LIST_ACCESSORS(SearchFor, searchFor_)
TESSADECK_SEARCH_LIST_ACCESSORS(Operator, operator_)

com::ComPtr<_clsAOClients> ClientsCollection::Add(vb::Variant& sKey) {
    com::ComPtr<ClientsRecord> record = com::make<ClientsRecord>();
    com::ComPtr<_clsAOClients> client(static_cast<_clsAOClients*>(record.get()));
    std::optional<std::string> key;
    if (!sKey.isMissing()) {
        if (std::string text = sKey.text(); !text.empty()) key = std::move(text);
    }
    state_.append(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(client.get())), key);
    return client;
}

// The condition is written whole or not at all, so a failed build leaves RefreshFilter empty
// and the next Refresh builds it again.
void ClientsCollection::BuildFilter() {
    vb::trapped(" (Clients_s.BuildFilter)", [&] {
        com::ComPtr<_Collection> searchBy = get_SearchBy();
        const std::string condition = searchCondition(
            *searchBy, [&](int32_t i) { return get_Operator()->Item(vb::Variant(i)); },
            [&](int32_t i) { return get_SearchFor()->Item(vb::Variant(i)); });
        if (!condition.empty()) let_RefreshFilter(condition);
    });
}

// Refresh yields once per row: a handler that drops the last outside reference meanwhile
// must not free the object under the loop.
void ClientsCollection::Refresh() {
    const auto keepAlive = self();
    vb::trapped(" (Clients_s.Refresh)", [&] {
        if (get_RefreshFilter().empty()) BuildFilter();
        state_.refresh(&frame::makeRecord<ClientsRecord, _clsAOClients>);
    });
}

}  // namespace tessadeck::ao
