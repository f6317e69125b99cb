#include "vb/collection.hpp"

#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace vb {

void Collection::Add(const Variant& item, const std::optional<std::string>& key) {
    std::optional<std::string> folded;
    if (key) {
        folded = foldCase(*key);
        if (keys_.count(*folded)) raise(err::KeyAlreadyHeld);
    }
    items_.push_back(Entry{item, folded});
    if (folded) keys_.emplace(*folded, items_.size() - 1);
}

size_t Collection::positionOf(const Variant& index) const {
    if (index.isString()) {
        auto it = keys_.find(foldCase(index.str()));
        if (it == keys_.end()) raise(err::InvalidCall);
        return it->second;
    }
    if (index.isNull() || index.isEmpty() || index.isMissing()) raise(err::TypeMismatch);
    const int32_t pos = index.toLong();
    if (pos < 1 || pos > Count()) raise(err::SubscriptOutOfRange);
    return static_cast<size_t>(pos - 1);
}

const Variant& Collection::Item(const Variant& index) const { return items_[positionOf(index)].item; }
const Variant& Collection::Item(int32_t position) const { return Item(Variant(position)); }
const Variant& Collection::Item(const std::string& key) const { return Item(Variant(key)); }

bool Collection::Contains(const std::string& key) const { return keys_.count(foldCase(key)) != 0; }

void Collection::Remove(const Variant& index) {
    const size_t pos = positionOf(index);
    if (items_[pos].foldedKey) keys_.erase(*items_[pos].foldedKey);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [key, at] : keys_) {
        if (at > pos) --at;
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
