#include "vb/collection.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"

namespace vb {

namespace {

// Appends `key` folded as foldCase folds it, in place: ASCII keys (all the keys the system
// makes) byte by byte, anything else through foldCase.
void appendFolded(std::string& out, std::string_view key) {
    if (utf8::asciiRun(key, 0) != key.size()) {
        out += foldCase(key);
        return;
    }
    const size_t at = out.size();
    out.append(key);
    for (size_t i = at; i < out.size(); ++i) out[i] = ascii::toLower(out[i]);
}

// FNV-1a: keys are short (ids, tag names).
uint32_t hashOf(std::string_view folded) noexcept {
    uint32_t h = 2166136261u;
    for (char c : folded) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

void Collection::Add(Variant item, const std::optional<std::string>& key) {
    if (key) {
        AddKeyed(std::move(item), *key);
        return;
    }
    items_.push_back(Entry{std::move(item)});
}

void Collection::AddKeyed(Variant item, std::string_view key) {
    // The folded key goes where it will stay; a refused add takes it back and holds nothing.
    const size_t at = keyText_.size();
    try {
        appendFolded(keyText_, key);
        if (keyText_.size() > UINT32_MAX || items_.size() >= UINT32_MAX - 1)
            throw std::length_error("a collection of more than 4 GiB of keys or 4G items");
        const std::string_view folded(keyText_.data() + at, keyText_.size() - at);
        const uint32_t hash = hashOf(folded);
        if ((keyed_ + 1) * 2 > slots_.size()) reindex(std::max<size_t>(16, slots_.size() * 2));
        const size_t slot = slotOf(folded, hash);
        if (slots_[slot] != 0) raise(err::KeyAlreadyHeld);
        items_.push_back(Entry{std::move(item), static_cast<uint32_t>(at), static_cast<uint32_t>(folded.size()), hash});
        slots_[slot] = static_cast<uint32_t>(items_.size());
        ++keyed_;
    } catch (...) {
        keyText_.resize(at);
        throw;
    }
}

size_t Collection::slotOf(std::string_view folded, uint32_t hash) const noexcept {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
        const Entry& e = items_[slots_[i] - 1];
        if (e.hash == hash && keyOf(e) == folded) break;
    }
    return i;
}

void Collection::reindex(size_t slotCount) {
    // The same size is refilled in place, so a removal cannot fail here.
    if (slotCount != slots_.size()) slots_ = std::vector<uint32_t>(slotCount, 0);
    else std::fill(slots_.begin(), slots_.end(), 0u);
    const size_t mask = slotCount - 1;
    for (size_t pos = 0; pos < items_.size(); ++pos) {
        const Entry& e = items_[pos];
        if (e.keyAt == kUnkeyed) continue;
        size_t i = e.hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;  // keys held are distinct
        slots_[i] = static_cast<uint32_t>(pos + 1);
    }
}

uint32_t Collection::slotEntryOf(std::string_view key) const {
    if (keyed_ == 0) return 0;
    std::string folded;
    appendFolded(folded, key);
    return slots_[slotOf(folded, hashOf(folded))];
}

size_t Collection::positionOfKey(std::string_view key) const {
    if (const uint32_t entry = slotEntryOf(key)) return entry - 1;
    raise(err::InvalidCall);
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

bool Collection::Contains(const std::string& key) const { return slotEntryOf(key) != 0; }

void Collection::Remove(const Variant& index) {
    const size_t pos = positionOf(index);
    // The keys are packed anew and the index rebuilt: later items move down one place.
    std::string packed;
    packed.reserve(keyText_.size() - items_[pos].keySize);
    std::vector<Entry> kept;
    kept.reserve(items_.size() - 1);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i == pos) continue;
        Entry e = items_[i];
        if (e.keyAt != kUnkeyed) {
            const std::string_view key = keyOf(items_[i]);
            e.keyAt = static_cast<uint32_t>(packed.size());
            packed.append(key);
        }
        kept.push_back(std::move(e));
    }
    const bool keyed = items_[pos].keyAt != kUnkeyed;
    // The old items (the removed one among them) are let go only once the collection is whole
    // again, in case letting go of an object reaches back into it.
    items_.swap(kept);
    keyText_.swap(packed);
    if (keyed) --keyed_;
    reindex(slots_.size());
}

void Collection::Clear() noexcept {
    items_.clear();
    keyText_.clear();
    std::fill(slots_.begin(), slots_.end(), 0u);
    keyed_ = 0;
}

std::vector<Variant> Collection::Items() const {
    std::vector<Variant> out;
    out.reserve(items_.size());
    for (const auto& e : items_) out.push_back(e.item);
    return out;
}

}  // namespace vb
