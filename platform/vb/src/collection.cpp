#include "vb/collection.hpp"

#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace vb {

void Collection::Add(const Variant& item, const std::optional<std::string>& key) {
    if (!key) {
        items_.push_back(Entry{item, false});
        return;
    }
    // One look-up both refuses a key already held and claims it for the new item.
    const auto [at, added] = keys_.try_emplace(foldCase(*key), items_.size());
    if (!added) raise(err::KeyAlreadyHeld);
    try {
        items_.push_back(Entry{item, true});
    } catch (...) {
        keys_.erase(at);  // a refused add holds nothing
        throw;
    }
}

size_t Collection::positionOfKey(std::string_view key) const {
    auto it = keys_.find(foldCase(key));
    if (it == keys_.end()) raise(err::InvalidCall);
    return it->second;
}

size_t Collection::positionOf(const Variant& index) const {
    if (index.isString()) return positionOfKey(index.str());
    if (index.isNull() || index.isEmpty() || index.isMissing()) raise(err::TypeMismatch);
    const int32_t pos = index.toLong();
    if (pos < 1 || pos > Count()) raise(err::SubscriptOutOfRange);
    return static_cast<size_t>(pos - 1);
}

const Variant& Collection::Item(const Variant& index) const { return items_[positionOf(index)].item; }
const Variant& Collection::Item(int32_t position) const { return Item(Variant(position)); }
const Variant& Collection::Item(const std::string& key) const { return items_[positionOfKey(key)].item; }

bool Collection::Contains(const std::string& key) const { return keys_.count(foldCase(key)) != 0; }

void Collection::Remove(const Variant& index) {
    const size_t pos = positionOf(index);
    const bool keyed = items_[pos].keyed;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (keyed && it->second == pos) {
            it = keys_.erase(it);
            continue;
        }
        if (it->second > pos) --it->second;
        ++it;
    }
}

void Collection::Clear() noexcept {
    items_.clear();
    keys_.clear();
}

std::vector<Variant> Collection::Items() const {
    std::vector<Variant> out;
    out.reserve(items_.size());
    for (const auto& e : items_) out.push_back(e.item);
    return out;
}

}  // namespace vb
