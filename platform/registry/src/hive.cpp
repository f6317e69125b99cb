/*
 * Keeps a registry's keys in one map ordered by a collation string, the case-folded path
 * components joined by '\x01', so each key's subtree follows it as one contiguous range. The
 * helper below turns a collation into that range. exists, create, removeTree and subkeyNames use
 * it to find keys that are only implied by a descendant. Values live in each Key's vector, matched
 * by case-insensitive name and kept in the order they were added. Each stored Key keeps its path
 * as first written, which supplies the case shown for implied and newly created keys.
 */
#include "hive.hpp"

#include <algorithm>
#include <utility>

#include "vb/strings.hpp"

namespace registry::detail {

namespace {

constexpr char kCollationSeparator = '\x01';

// Only the first `depth` components are used, so {"HKEY_CURRENT_USER", "Software", "App"} at depth
// 2 folds and joins just the first two.
std::string collationOf(const KeyPath& path, size_t depth) {
    std::string out;
    for (size_t i = 0; i < depth; ++i) {
        if (i) out += kCollationSeparator;
        out += vb::foldCase(path[i]);
    }
    return out;
}

std::string collationOf(const KeyPath& path) { return collationOf(path, path.size()); }

// The keys strictly below `collation`, as [first, last) in map order: exactly the collations
// that continue it with the separator.
template <class Map>
auto below(Map& keys, const std::string& collation) {
    // Valid names hold no byte below 0x20, so every descendant of "a" starts with "a\x01" and
    // sorts before "a\x02". "ab" falls outside, because 'b' sorts after '\x02'.
    return std::pair(keys.lower_bound(collation + kCollationSeparator),
                     keys.lower_bound(collation + static_cast<char>(kCollationSeparator + 1)));
}

}  // namespace

bool isValidKeyName(std::string_view name) noexcept {
    return !name.empty() &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

const Value* Key::findValue(std::string_view name) const {
    for (const Value& v : values)
        if (vb::equalsIgnoringCase(v.name, name)) return &v;
    return nullptr;
}

// An existing value keeps its stored name and its place in the vector, so its first-written case
// and its order both stay.
void Key::setValue(Value value) {
    for (Value& v : values) {
        if (vb::equalsIgnoringCase(v.name, value.name)) {
            v.type = std::move(value.type);
            v.data = std::move(value.data);
            return;
        }
    }
    values.push_back(std::move(value));
}

bool Key::removeValue(std::string_view name) {
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return vb::equalsIgnoringCase(v.name, name); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

const Key* Hive::find(const KeyPath& path) const {
    auto it = keys_.find(collationOf(path));
    return it == keys_.end() ? nullptr : &it->second;
}

Key* Hive::find(const KeyPath& path) { return const_cast<Key*>(std::as_const(*this).find(path)); }

bool Hive::exists(const KeyPath& path) const {
    // A root, or an empty path, always exists.
    if (path.size() <= 1) return true;
    const std::string collation = collationOf(path);
    const auto [first, last] = below(keys_, collation);
    return keys_.count(collation) || first != last;
}

Key& Hive::create(const KeyPath& path) {
    KeyPath shown;
    Key* key = nullptr;
    for (size_t depth = 1; depth <= path.size(); ++depth) {
        std::string collation = collationOf(path, depth);
        auto it = keys_.find(collation);
        if (it == keys_.end()) {
            // An implied key takes its case from a descendant that spells it.
            const auto [first, last] = below(keys_, collation);
            // The first key in the range is the smallest descendant, and its spelling wins. With
            // "HKCU\SOFTWARE\X" present, creating "HKCU\software\y" shows the middle component as
            // "SOFTWARE".
            shown.push_back(first != last ? first->second.path[depth - 1] : path[depth - 1]);
            // A root gets a section of its own only when it is the key asked for.
            if (depth == 1 && path.size() > 1) continue;
            it = keys_.emplace(std::move(collation), Key{shown, {}}).first;
        } else {
            shown.push_back(it->second.path[depth - 1]);
        }
        key = &it->second;
    }
    return *key;
}

bool Hive::removeTree(const KeyPath& path) {
    const std::string collation = collationOf(path);
    // The key and its whole subtree range are erased; the result is true if either held anything.
    const bool removed = keys_.erase(collation) > 0;
    const auto [first, last] = below(keys_, collation);
    const bool removedBelow = first != last;
    keys_.erase(first, last);
    return removed || removedBelow;
}

std::vector<std::string> Hive::subkeyNames(const KeyPath& path) const {
    std::vector<std::string> names;
    const auto [first, last] = below(keys_, collationOf(path));
    for (auto it = first; it != last; ++it) {
        // Every key in the range has a longer path. Taking the component right after the parent's
        // depth yields the direct child, even when only a deeper descendant names it.
        const std::string& child = it->second.path[path.size()];
        // Map order keeps each child's subtree contiguous, so a repeat can only be the last name.
        if (names.empty() || !vb::equalsIgnoringCase(names.back(), child)) names.push_back(child);
    }
    return names;
}

}  // namespace registry::detail
