#pragma once
// The runtime's keyed, ordered collection. Positions are 1-based; keys are texts compared without
// regard to letter case; items may be held without a key. Errors: 5 for a key not held, 9 for a
// position out of range, 457 for a key already held. Enumeration walks a snapshot in order of
// adding, so a walk stays valid when the collection changes (as while it yields to the message loop).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vb/variant.hpp"

namespace vb {

class Collection {
public:
    int32_t Count() const noexcept { return static_cast<int32_t>(items_.size()); }

    // Appends `item`, under `key` when given.
    void Add(Variant item, const std::optional<std::string>& key = std::nullopt);
    // Appends `item` under `key` (as Add with a key, without making the key a string first).
    void AddKeyed(Variant item, std::string_view key);

    // A number selects by position, a text by key (Variant index as the runtime takes it).
    const Variant& Item(const Variant& index) const;
    const Variant& Item(int32_t position) const;
    const Variant& Item(const std::string& key) const;
    bool Contains(const std::string& key) const;

    void Remove(const Variant& index);
    void Clear() noexcept;

    // The items in order, as a snapshot for enumeration.
    std::vector<Variant> Items() const;

private:
    static constexpr uint32_t kUnkeyed = UINT32_MAX;
    struct Entry {
        Variant item;
        uint32_t keyAt = kUnkeyed;  // its folded key is keyText_[keyAt, keyAt + keySize); kUnkeyed: none
        uint32_t keySize = 0;
        uint32_t hash = 0;  // of the folded key
    };
    size_t positionOf(const Variant& index) const;
    size_t positionOfKey(std::string_view key) const;  // 5 when not held
    // The slots_ entry for `key`: its item's position + 1, 0 when the key is not held.
    uint32_t slotEntryOf(std::string_view key) const;
    std::string_view keyOf(const Entry& e) const noexcept { return {keyText_.data() + e.keyAt, e.keySize}; }
    // The slot holding the item of folded key `folded`, or the free slot where it would go.
    // slots_ must not be empty.
    size_t slotOf(std::string_view folded, uint32_t hash) const noexcept;
    // Makes slots_ `slotCount` long (a power of two) and fills it from items_.
    void reindex(size_t slotCount);

    std::vector<Entry> items_;
    // The folded keys of the keyed items, one after another; a removal packs them again.
    std::string keyText_;
    // Open-addressed index of the keyed items by folded key: position in items_ + 1, 0 for a
    // free slot. Empty, or a power of two at least twice the number of keyed items.
    std::vector<uint32_t> slots_;
    size_t keyed_ = 0;
};

}  // namespace vb
