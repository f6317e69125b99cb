/*
 * Keeps one entry per contact file name, holding its stamp, UID and cached card. For each indexed
 * property it also keeps a map from case-folded value to the set of names holding that value, so
 * names can be found by value. add and addCard insert or refresh entries, remove undoes both
 * sides, and entry, holders and cachedCard read them. Each entry points at its value keys in
 * byValue_, and each value set points at entry names, so both sides must change together, as add
 * and remove do. These pointers stay valid because std::map nodes never move.
 */
#include "contactstore/item_index.hpp"

#include <algorithm>

#include "vb/strings.hpp"

namespace contactstore {
namespace {

// The indexed properties in table order; their position is their slot.
const std::vector<Property>& indexedProperties() {
    // Built once on first use; every later call returns the same list.
    static const std::vector<Property> list = [] {
        std::vector<Property> out;
        for (const PropertyInfo& info : allProperties()) {
            if (info.indexed) out.push_back(info.id);
        }
        return out;
    }();
    return list;
}

// The values one after another, each ended by 0xFF: a byte no UTF-8 text holds, and the values of
// a card read are UTF-8 (vcard::readCard).
std::string packed(const vcard::PropertyValues& values) {
    std::string out;
    for (const std::string& value : values) out.append(value).append(1, '\xFF');
    out.shrink_to_fit();  // held for the whole run: no room to grow
    return out;
}

// Reads back what packed wrote: each slot of values, in order, takes the text up to the next 0xFF,
// which is then skipped. For example "a\xFF\xFF" gives "a" and then "".
vcard::PropertyValues unpacked(std::string_view text) {
    vcard::PropertyValues values;
    for (std::string& value : values) {
        const std::size_t end = text.find('\xFF');
        value = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    return values;
}

}  // namespace

// One value map per indexed property, so byValue_[n] belongs to indexedProperties()[n].
ItemIndex::ItemIndex() : byValue_(indexedProperties().size()) {}

// Linear search of the slot list; nullopt for a property that is not indexed.
std::optional<std::size_t> ItemIndex::slotOf(Property property) {
    const auto& list = indexedProperties();
    const auto it = std::find(list.begin(), list.end(), property);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}

void ItemIndex::add(const std::string& fileName, const vcard::PropertyValues& values,
                    std::optional<files::FileStamp> stamp, std::string uid, Cached cached) {
    std::vector<std::string> keys;
    keys.reserve(byValue_.size());
    // Values differing only in case fold to the same key and so share one set.
    for (const Property p : indexedProperties()) keys.push_back(vb::foldCase(values[indexOf(p)]));
    // A name after every indexed one, as each new item's is (UIDs rise), is not indexed yet and
    // goes at the end of every set: the hints make each insertion cost one comparison.
    const bool afterAll = entries_.empty() || entries_.rbegin()->first < fileName;
    if (!afterAll) {
        const auto it = entries_.find(fileName);
        if (it != entries_.end()) {
            // A save that changed no indexed value.
            const auto same = [](const std::string* held, const std::string& key) { return *held == key; };
            // Both key lists have one element per slot, so the comparison covers every indexed
            // value.
            if (std::equal(it->second.keys.begin(), it->second.keys.end(), keys.begin(), same)) {
                it->second.stamp = stamp;
                it->second.uid = std::move(uid);
                it->second.cached = std::move(cached);
                return;
            }
            // An indexed value changed: the old entry leaves all its sets before it is added anew.
            remove(fileName);
        }
    }
    // A name that is neither after all nor present still lands in its right place; the end hint
    // just saves nothing then.
    const auto entry =
        entries_.emplace_hint(entries_.end(), fileName, Entry{{}, stamp, std::move(uid), std::move(cached)});
    entry->second.keys.reserve(keys.size());
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
        // try_emplace keeps an existing key, so the entry points at the single key string stored
        // in the map node.
        auto& [key, holders] = *byValue_[slot].try_emplace(std::move(keys[slot])).first;
        holders.emplace_hint(holders.end(), &entry->first);
        entry->second.keys.push_back(&key);
    }
}

void ItemIndex::addCard(const std::string& fileName, StoredCard&& card) {
    const std::optional<files::FileStamp> validator = card.validator();
    const vcard::ReadCard& read = card.card;
    // Without a validator nothing is cached and the stamp stays empty.
    if (!validator) return add(fileName, read.values, std::nullopt, read.document.uid);
    // If the values alone render back to the stored text and document, only the packed values are
    // kept and cachedCard rebuilds the rest.
    if (const vcard::WrittenCard rendered = vcard::writeCard({}, read.values, read.document.uid);
        rendered.text == card.text && rendered.document == read.document) {
        return add(fileName, read.values, validator, read.document.uid, packed(read.values));
    }
    // Otherwise the whole card is kept; values and UID are read from the shared copy, since card
    // has been moved from.
    auto whole = std::make_shared<const StoredCard>(std::move(card));
    add(fileName, whole->card.values, validator, whole->card.document.uid, whole);
}

std::optional<StoredCard> ItemIndex::cachedCard(const Entry& entry) {
    if (const auto* whole = std::get_if<std::shared_ptr<const StoredCard>>(&entry.cached)) return **whole;
    const auto* values = std::get_if<std::string>(&entry.cached);
    // Packed values are usable only with a stamp, which the rebuilt card takes and marks settled.
    if (!values || !entry.stamp) return std::nullopt;
    StoredCard card{{.stamp = *entry.stamp, .settled = true}, {.values = unpacked(*values)}};
    vcard::WrittenCard rendered = vcard::writeCard({}, card.card.values, entry.uid);
    card.text = std::move(rendered.text);
    card.card.document = std::move(rendered.document);
    return card;
}

void ItemIndex::remove(const std::string& fileName) {
    const auto entry = entries_.find(fileName);
    if (entry == entries_.end()) return;
    // Keys are read here, before entries_.erase frees the entry holding them; a set left empty is
    // dropped, so byValue_ never keeps an empty set.
    for (std::size_t slot = 0; slot < entry->second.keys.size(); ++slot) {
        auto& byKey = byValue_[slot];
        const auto holders = byKey.find(*entry->second.keys[slot]);
        if (holders == byKey.end()) continue;
        holders->second.erase(&entry->first);
        if (holders->second.empty()) byKey.erase(holders);
    }
    entries_.erase(entry);
}

// The pointer stays valid until this name is removed.
ItemIndex::Entry* ItemIndex::entry(const std::string& fileName) {
    const auto it = entries_.find(fileName);
    return it == entries_.end() ? nullptr : &it->second;
}

// slot must be below the indexed-property count and key case-folded like the stored keys; nullptr
// when no name holds key.
const ItemIndex::Names* ItemIndex::holders(std::size_t slot, const std::string& key) const {
    const auto it = byValue_[slot].find(key);
    return it == byValue_[slot].end() ? nullptr : &it->second;
}

}  // namespace contactstore
