#pragma once
// The runtime's keyed, ordered collection. Positions are 1-based; keys are texts compared
// without regard to letter case; items may be held without a key.
// Errors: 5 for a key not held, 9 for a position out of range, 457 for a key already held.
// Enumeration walks a snapshot in order of adding, so a walk stays valid when the collection
// changes underneath it (for example while the walk yields to the message loop).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vb/variant.hpp"

namespace vb {

class Collection {
public:
    int32_t Count() const noexcept { return static_cast<int32_t>(items_.size()); }

    // Appends `item`, under `key` when given.
    void Add(const Variant& item, const std::optional<std::string>& key = std::nullopt);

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
    struct Entry {
        Variant item;
        bool keyed = false;  // keys_ holds one key for it
    };
    size_t positionOf(const Variant& index) const;
    size_t positionOfKey(std::string_view key) const;  // 5 when not held

    std::vector<Entry> items_;
    // Folded key -> index into items_; the one copy of each key (Remove finds an item's key
    // here by its index, in the walk that renumbers the later items anyway).
    std::unordered_map<std::string, size_t> keys_;
};

}  // namespace vb
