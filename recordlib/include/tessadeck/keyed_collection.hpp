#pragma once
// The runtime's keyed, ordered collection as an object, so that a list can cross a class
// interface by reference (the client collection's search lists). Positions are 1-based; keys
// are texts compared without regard to letter case; items may be held without a key.
// Errors are those of vb::Collection: 5 for a key not held, 9 for a position out of range,
// 457 for a key already held.
//
// Header-only: a caller makes its lists with tessadeck::NewCollection() without linking the
// library, and the library reads them through the interface alone.

#include "com/object.hpp"
#include "vb/collection.hpp"

// Add takes the item and, optionally, its key (omitted, Empty: no key).
#define TESSADECK_COLLECTION_OBJECT_MEMBERS(X)                                           \
    X(METHOD, Add, void, NONE, (const vb::Variant&, Item), (const vb::Variant&, Key))   \
    X(GET, Count, int32_t, NONE)                                                         \
    X(METHOD, Item, vb::Variant, DEFAULT, (const vb::Variant&, Index))                   \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)                             \
    X(METHOD, Remove, void, NONE, (const vb::Variant&, Index))
COM_INTERFACE(_Collection, "{9026740B-3E6C-4EE4-9421-CFF9C48486BF}", TESSADECK_COLLECTION_OBJECT_MEMBERS)

namespace tessadeck {

class KeyedCollection final : public com::Object<KeyedCollection, _Collection> {
public:
    void Add(const vb::Variant& item, const vb::Variant& key) override {
        if (key.isMissing() || key.isEmpty()) items_.Add(item);
        else items_.AddKeyed(item, key.toString());
    }
    int32_t get_Count() override { return items_.Count(); }
    vb::Variant Item(const vb::Variant& index) override { return items_.Item(index); }
    com::ComPtr<com::IEnumVariant> get_NewEnum() override { return com::make<com::SnapshotEnum>(items_.Items()); }
    void Remove(const vb::Variant& index) override { items_.Remove(index); }

private:
    vb::Collection items_;
};

inline com::ComPtr<_Collection> NewCollection() { return com::ComPtr<_Collection>(com::make<KeyedCollection>()); }

}  // namespace tessadeck
