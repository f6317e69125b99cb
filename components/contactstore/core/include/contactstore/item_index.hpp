#pragma once
// The index of a folder's item files by the properties Find searches (User2, User3, FullName): for each file, the
// folded values of those properties, the stamp that vouches for them, the card's UID (a file another program renamed is
// found by it), and, while the stamp vouches for it, the card as read, so that an unchanged file is read and parsed
// once however often it is looked up. A card just as the store writes a new one is kept by its values alone: its lines
// and text are what vcard::writeCard renders of them, so it costs its values' bytes, not a parsed tree and its text.
// What the index holds is what the folder last read or wrote; whether the file still says so is the folder's to check
// (folder.hpp).

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "contactstore/properties.hpp"
#include "contactstore/vcard_card.hpp"
#include "files/read_file.hpp"

namespace contactstore {

// A stored card as a read found it: the file's text, and the card read from it.
struct StoredCard : files::TextAsRead {
    vcard::ReadCard card;
};

class ItemIndex {
public:
    struct Entry {
        // The folded values of the indexed properties, in slot order, each held once, by the sets of names by value.
        std::vector<const std::string*> keys;
        // The stamp of the file the keys were read from (or that a save of this process put there); none when no stamp
        // can vouch for them, and the file must be read to know.
        std::optional<files::FileStamp> stamp;
        std::string uid;
        // The card as read, while `stamp` vouches for it (see above): packed values, the card whole, or none.
        std::variant<std::monostate, std::string, std::shared_ptr<const StoredCard>> cached;
    };
    using Cached = decltype(Entry::cached);

    // File names in file-name order, each held once, by the index's entry (its key in entries()).
    struct ByName {
        using is_transparent = void;
        static std::string_view name(const std::string* held) { return *held; }
        static std::string_view name(std::string_view text) { return text; }
        bool operator()(const auto& a, const auto& b) const { return name(a) < name(b); }
    };
    using Names = std::set<const std::string*, ByName>;

    ItemIndex();
    // Not copied: its entries and its sets of names by value point into each other.
    ItemIndex(const ItemIndex&) = delete;
    ItemIndex& operator=(const ItemIndex&) = delete;

    // The slot of a property Find searches by; nothing for any other.
    static std::optional<std::size_t> slotOf(Property property);

    // Indexes `fileName` (again) with `values`.
    void add(const std::string& fileName, const vcard::PropertyValues& values, std::optional<files::FileStamp> stamp,
             std::string uid, Cached cached = {});
    // Indexes a card as read, cached while its stamp vouches for it.
    void addCard(const std::string& fileName, StoredCard&& card);
    // The card `entry` caches, as its read found it; nothing when none is cached.
    static std::optional<StoredCard> cachedCard(const Entry& entry);
    void remove(const std::string& fileName);

    // The entry of `fileName`, or null.
    Entry* entry(const std::string& fileName);
    bool contains(const std::string& fileName) const { return entries_.contains(fileName); }
    std::size_t size() const { return entries_.size(); }
    // Every indexed file name, in file-name order, with its entry.
    const std::map<std::string, Entry>& entries() const { return entries_; }
    // The file names whose value in `slot` folds to `key`, in file-name order; null when none.
    const Names* holders(std::size_t slot, const std::string& key) const;

private:
    std::map<std::string, Entry> entries_;  // file name -> its entry
    // Per slot: folded value -> file names holding it, in file-name order.
    std::vector<std::unordered_map<std::string, Names>> byValue_;
};

}  // namespace contactstore
