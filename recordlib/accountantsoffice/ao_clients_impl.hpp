#pragma once
// The implementation classes of the Accountants Office client table (see ao_clients_decl.cpp
// for the table as data, ao_statements.* for its update and insert, ao_search_filter.* for
// the condition built from the search lists).

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/ao_clients.hpp"

namespace tessadeck::ao {

struct ClientsCol {
    enum : int { AOCLIENTS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};

extern const frame::TableDecl kClientsDecl;
inline const frame::TableDecl& clientsDecl() { return kClientsDecl; }

class ClientsRecord final : public frame::TableRecord<ClientsRecord, _clsAOClients> {
public:
    ClientsRecord() : TableRecord(clientsDecl()) {}
    AOCLIENTS_COLUMNS(TESSADECK_COLUMN_OVERRIDES, ClientsCol)
    // Each opens a connection of its own once the statement is built, and releases it before returning.
    bool Update() override;
    bool Add() override;
};

class ClientsCollection final : public HeldCollection<ClientsCollection, _clsAOClientsColl, _clsAOClients, int32_t> {
public:
    ClientsCollection() : state_(clientsDecl(), items_) {}
    static HeldLabels heldLabels() { return clientsDecl().labels; }

    com::ComPtr<_Collection> get_SearchBy() override;
    void set_SearchBy(const com::ComPtr<_Collection>& vcollSearchBy) override;
    com::ComPtr<_Collection> get_SearchFor() override;
    void set_SearchFor(const com::ComPtr<_Collection>& vcollSearchFor) override;
    com::ComPtr<_Collection> get_Operator() override;
    void set_Operator(const com::ComPtr<_Collection>& vcollOperator) override;
    com::ComPtr<_clsAOClients> Add(vb::Variant& sKey) override;
    void Refresh() override;

private:
    // Writes the condition made from the search lists into RefreshFilter (left empty when no
    // entry applies, or when building fails).
    void BuildFilter();

    frame::CollectionState state_;
    com::ComPtr<_Collection> searchFor_;
    com::ComPtr<_Collection> searchBy_;
    com::ComPtr<_Collection> operator_;
};

}  // namespace tessadeck::ao
