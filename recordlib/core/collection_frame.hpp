#pragma once
// The collection frame: the rows of one query on one table as record objects, in query
// order, driven by the table's TableDecl. Refresh runs "SELECT <list or *> FROM <table> "
// plus "WHERE <RefreshFilter>" and " ORDER BY <SortOrder>" when set, and holds one record per
// row (what a failing row does is the table's RowFailure); Add inserts the record's non-empty
// values, reads a database-assigned key back and holds the record under its key; Remove
// deletes "WHERE <filter>" and refreshes. The filters and SortOrder are raw SQL, for trusted
// callers only.
//
// A collection class is declared in one line per table:
//
//   TESSADECK_COLLECTION_CLASS(CardsCollection, _clsCardsColl, CardsRecord, _clsCards, int32_t, cardsDecl)
//
// Creation opens the collection's connection (errors pass unchanged): its own, or the one the
// workspace operation under way shares (shared_workspace_connection.hpp); release drops the
// held records, then its hold on the connection (or, where the table says so, the connection
// first). A connection closes when the last collection sharing it is released.

#include <functional>
#include <memory>
#include <string>

#include "com/object.hpp"
#include "held_collection.hpp"
#include "record_frame.hpp"
#include "vb/collection.hpp"

namespace tessadeck::frame {

// A record made for one row: its dispatch interface (what is held) and its state.
struct NewRecord {
    com::ComPtr<com::IDispatch> object;
    RecordState* state = nullptr;
};
template <class RecordImpl, class RecordIface>
NewRecord makeRecord() {
    com::ComPtr<RecordImpl> record = com::make<RecordImpl>();
    return NewRecord{com::ComPtr<com::IDispatch>(static_cast<RecordIface*>(record.get())), &record->state()};
}

// What a table collection does with the items it holds (`items`, its owner's).
class CollectionState {
public:
    CollectionState(const TableDecl& decl, HeldItems& items);
    ~CollectionState();
    CollectionState(const CollectionState&) = delete;
    CollectionState& operator=(const CollectionState&) = delete;

    const TableDecl& decl() const { return *decl_; }

    // The query Refresh runs with the current filter and sort order.
    std::string selectStatement() const;
    void refresh(const std::function<NewRecord()>& makeRecord);
    // `record` is read through its dispatch interface, column by column; `properties`, when
    // given, is the record's state, whose let(i) and get(i) its properties named after column
    // i of this table are (propertiesAreColumns), and is used in their place.
    bool add(const com::ComPtr<com::IDispatch>& record, RecordState* properties = nullptr) {
        return insert(record, properties, true);
    }
    // Add, but the record is not held: the statements, the key read back into the record and
    // the errors are Add's.
    bool addUnheld(const com::ComPtr<com::IDispatch>& record, RecordState* properties) {
        return insert(record, properties, false);
    }
    bool remove(const std::string& filter, const std::function<NewRecord()>& makeRecord);
    // Holds `record` last, under `key` when given (457 when that key is held); writes nothing.
    void append(const com::ComPtr<com::IDispatch>& record, const std::optional<std::string>& key);

private:
    bool insert(const com::ComPtr<com::IDispatch>& record, RecordState* properties, bool hold);
    std::string insertStatement(com::IDispatch* record, const RecordState* properties) const;
    // Reads the current row into `record`: column order[k] from the field named names[k].
    void readRow(dao::Recordset& rows, RecordState& record, const std::vector<int>& order,
                 const std::vector<vb::Variant>& names) const;
    void hold(const NewRecord& record);

    const TableDecl* decl_;
    HeldItems& items_;
    std::shared_ptr<TableConnection> connection_;
};

template <class Impl, class Interface, class RecordImpl, class RecordIface, class ItemIndex>
class TableCollection : public HeldCollection<Impl, Interface, RecordIface, ItemIndex> {
public:
    explicit TableCollection(const TableDecl& decl) : state_(decl, this->items_) {}

    bool Add(com::ComPtr<RecordIface>& record) override {
        // A record of this collection's own class is read and written through its state rather
        // than by property name, which comes to the same (propertiesAreColumns) for less.
        RecordState* properties = nullptr;
        if constexpr (requires { RecordImpl::kPropertyColumns; }) {
            if (auto* own = dynamic_cast<RecordImpl*>(record.get());
                own && propertiesAreColumns<RecordImpl>(state_.decl())) {
                properties = &own->state();
            }
        }
        return state_.add(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(record.get())), properties);
    }
    // Both yield to the message loop once per row (when the table says so); a handler that
    // drops the last outside reference meanwhile must not free the object under the loop.
    void Refresh() override {
        const auto keepAlive = this->self();
        state_.refresh(&makeRecord<RecordImpl, RecordIface>);
    }
    bool Remove(const std::string& filter) override {
        const auto keepAlive = this->self();
        return state_.remove(filter, &makeRecord<RecordImpl, RecordIface>);
    }

    // The held records in order, and under their keys (for classes of the library that read a
    // collection directly).
    std::vector<vb::Variant> items() const { return this->items_.held.Items(); }
    const vb::Collection& held() const { return this->items_.held; }

private:
    CollectionState state_;
};

// Rows written into one table a record at a time, as a collection made only to Add them and
// then let go writes them (its connection taken when the writer is made; Add's statements, key
// read-back and errors), without the collection object and without holding the records.
template <class RecordImpl>
class TableWriter {
public:
    TableWriter() : state_(RecordImpl::propertyDecl(), unheld_) {}
    // Add(record) of such a collection.
    bool add(RecordImpl& record) {
        return state_.addUnheld(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(record.self().get())),
                                &record.state());
    }

private:
    HeldItems unheld_;
    CollectionState state_;
};

}  // namespace tessadeck::frame

#define TESSADECK_COLLECTION_CLASS(Impl, Interface, RecordImpl, RecordIface, ItemIndex, decl)                 \
    class Impl final                                                                                         \
        : public ::tessadeck::frame::TableCollection<Impl, Interface, RecordImpl, RecordIface, ItemIndex> {   \
    public:                                                                                                  \
        Impl() : TableCollection(decl) {}                                                                    \
        static HeldLabels heldLabels() { return decl.labels; }                                               \
    };
