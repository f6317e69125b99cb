#pragma once
// The registry's contents in memory: keys with their values, looked up without regard to letter
// case (vb::foldCase), each name kept as first written. One Hive is the whole content of one file.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

struct Value {
    std::string name;  // as first written; "" is the key's default value
    std::string type;  // "" for a string value; otherwise the file's type tag ("dword", "hex(2)")
    std::string data;  // a string value's text; otherwise the raw data after the tag's colon
};

// Root name first, then each key name. Components are non-empty and free of control characters.
using KeyPath = std::vector<std::string>;

struct Key {
    KeyPath path;  // every component as first written
    std::vector<Value> values;

    const Value* findValue(std::string_view name) const;
    // Replaces the value of the same name (keeping that name's case) or appends a new one.
    void setValue(Value value);
    bool removeValue(std::string_view name);
};

class Hive {
public:
    // The key with this path when it has a section of its own; nullptr otherwise.
    const Key* find(const KeyPath& path) const;
    Key* find(const KeyPath& path);

    // True for a root, a key of its own, or a key implied by a descendant.
    bool exists(const KeyPath& path) const;

    // The key with this path, creating it and each missing ancestor below the root. New
    // components take the case of an existing key they match.
    Key& create(const KeyPath& path);

    // Removes the key and everything below it; false when nothing was there.
    bool removeTree(const KeyPath& path);

    // Names of the direct subkeys, implied ones included, ordered without regard to case.
    std::vector<std::string> subkeyNames(const KeyPath& path) const;

    // Every key with a section of its own, parents before children, siblings without regard to case.
    const std::map<std::string, Key>& keys() const { return keys_; }

private:
    // Keys by collation text: folded components joined by '\x01', so that a map's byte order
    // lists each key directly before its own subtree.
    std::map<std::string, Key> keys_;
};

// Whether `name` can be a key path component: not empty and free of control characters (below
// 0x20). The collation separator is one of those, so no two distinct paths share a collation.
bool isValidKeyName(std::string_view name) noexcept;

}  // namespace registry::detail
