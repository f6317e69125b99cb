#include "files/ownership.hpp"

#include <algorithm>

namespace files {

Holds holds(const CodeKey& key, const TemporaryName& name, const Version& version) {
    const SwapRecord record = name.swap.value_or(SwapRecord{name.written, name.written, name.written});
    if (version.holds(record.written) || (!name.swap && version.holds(key.code({})))) return Holds::Own;
    if (version.holds(record.basis)) return Holds::Basis;
    if (version.holds(record.putBack)) return Holds::Returned;
    return Holds::Theirs;
}

Removal removeHolding(std::span<const CodeKey> keys, int dirFd, const std::string& entryName, std::size_t largestOwn,
                      const std::function<bool(Holds)>& removable, Holds* held,
                      const std::function<int(const struct stat& proven)>& remove) {
    if (held) *held = Holds::Theirs;
    const std::optional<TemporaryName> name = parseTemporaryName(entryName);
    if (!name) return {Removal::Outcome::Unproven, "it is no temporary's"};
    return removeProven(
        dirFd, entryName, largestOwn,
        [&](std::string_view contents) {
            // The first key under which it is more than another program's says what it holds.
            Holds found = Holds::Theirs;
            for (const CodeKey& key : keys) {
                found = holds(key, *name, {.regular = true, .code = key.code(contents)});
                if (found != Holds::Theirs) break;
            }
            if (held) *held = found;
            return removable(found);
        },
        remove);
}

}  // namespace files
