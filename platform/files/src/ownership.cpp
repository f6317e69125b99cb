/*
 * Judges how a file version relates to a temporary from the codes in its swap record, and removes
 * a temporary's entry only once its contents prove it holds no more than a chosen level.
 */
#include "files/ownership.hpp"

namespace files {

Holds holds(const CodeKey& key, const TemporaryName& name, const Version& version) {
    // An unswapped name records only its written code, so that code fills all three fields.
    const SwapRecord record = name.swap.value_or(SwapRecord{name.written, name.written, name.written});
    if (version.holds(record.written) || (!name.swap && version.holds(key.code({})))) return Holds::Own;
    if (version.holds(record.basis)) return Holds::Basis;
    return version.holds(record.putBack) ? Holds::Returned : Holds::Theirs;
}

Removal removeHolding(std::span<const CodeKey> keys, int dirFd, const std::string& entryName, std::size_t largestOwn,
                      Holds upTo, Holds* held) {
    // Set first so that the caller sees Theirs whenever no proof runs.
    if (held) *held = Holds::Theirs;
    const std::optional<TemporaryName> name = parseTemporaryName(entryName);
    if (!name) return {Removal::Outcome::Unproven, "it is no temporary's"};
    return removeProven(dirFd, entryName, largestOwn, [&](std::string_view contents) {
        // The first key under which it is more than another program's says what it holds.
        Holds found = Holds::Theirs;
        for (auto key = keys.begin(); key != keys.end() && found == Holds::Theirs; ++key) {
            found = holds(*key, *name, {.regular = true, .code = key->code(contents)});
        }
        if (held) *held = found;
        // Holds levels are compared by their order, so every level up to upTo counts as proof.
        return found <= upTo;
    });
}

}  // namespace files
