// The registry file's reader and writer: any text is either refused as damaged (1009) or read
// into keys that every operation can walk, and what is read is written back so that reading
// it again gives exactly the same keys and values (so a rewrite never loses or changes one).

#include "fuzz_support.hpp"
#include "hive.hpp"
#include "reg_text.hpp"
#include "registry/registry.hpp"
#include "vb/error.hpp"

namespace {

using registry::detail::Hive;
using registry::detail::Key;
using registry::detail::KeyPath;

bool sameKeys(const Hive& a, const Hive& b) {
    if (a.keys().size() != b.keys().size()) return false;
    for (auto i = a.keys().begin(), j = b.keys().begin(); i != a.keys().end(); ++i, ++j) {
        const Key& x = i->second;
        const Key& y = j->second;
        if (i->first != j->first || x.path != y.path || x.values.size() != y.values.size()) return false;
        for (size_t v = 0; v < x.values.size(); ++v) {
            const auto& p = x.values[v];
            const auto& q = y.values[v];
            if (p.name != q.name || p.type != q.type || p.data != q.data) return false;
        }
    }
    return true;
}

// What the public operations do with a key: find it, list its subkeys and look below them.
void walk(const Hive& hive) {
    for (const auto& [collation, key] : hive.keys()) {
        fuzz::require(!key.path.empty(), "a key without a root");
        for (size_t i = 1; i < key.path.size(); ++i)
            fuzz::require(registry::detail::isValidKeyName(key.path[i]), "a key name no operation could name");
        fuzz::require(hive.find(key.path) == &key, "a key read is not found by its own path");
        fuzz::require(hive.exists(key.path), "a key read does not exist");
        for (const std::string& child : hive.subkeyNames(key.path)) {
            KeyPath below = key.path;
            below.push_back(child);
            fuzz::require(hive.exists(below), "a listed subkey does not exist");
        }
    }
}

}  // namespace

void fuzz::run(std::string_view input) {
    Hive hive;
    try {
        hive = registry::detail::parseRegText(input, "fuzz.reg");
    } catch (const vb::Error& e) {
        fuzz::require(e.number() == registry::err::DamagedFile, "a refused file not reported as damaged");
        return;
    }
    walk(hive);

    const std::string written = registry::detail::formatRegText(hive);
    Hive again;
    try {
        again = registry::detail::parseRegText(written, "rewritten.reg");
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s\n", e.description().c_str());
        fuzz::require(false, "a file this registry wrote is refused");
    }
    fuzz::require(sameKeys(hive, again), "a rewrite changed a key or a value");
    fuzz::require(registry::detail::formatRegText(again) == written, "a second rewrite differs from the first");

    // Removing the first key takes its whole subtree and nothing else.
    if (!hive.keys().empty()) {
        const KeyPath first = hive.keys().begin()->second.path;
        const size_t before = hive.keys().size();
        if (first.size() > 1) {
            fuzz::require(again.removeTree(first), "removing a key read removes nothing");
            fuzz::require(!again.exists(first) && again.subkeyNames(first).empty(), "a removed key remains");
            fuzz::require(again.keys().size() < before, "removing a key left every key in place");
        }
    }
}
