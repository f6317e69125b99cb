#pragma once
// "Is this hidden entry a temporary of this program's, and what does it hold?": the one answer,
// beside the one judge of writers (writers.hpp), that the sweep of stale temporaries, the recovery of
// what a killed save left (recovery.hpp) and the placement of a live save all take.
//
// Names found in a folder are input, not proof. A temporary's name (temporary_names.hpp) says only
// what would prove it: the code of the writer's own contents, and an armed one's swap record, whose
// tag only the key's holder can make. What an entry holds is told by the keyed code of its contents
// alone (version.hpp), never by its name, owner or stamps:
//   Own       what the writer wrote to it (the code its name carries), or, never swapped, nothing
//             (made under its name before its first write, it is empty). Never anyone's contact:
//             removed as removeProven allows, else kept for the next recovery, never put back.
//   Basis     the file its save was built on (an armed one's record), displaced by its swap or
//             anchored before a rename over it (replace.hpp). The save holds what it held: removed
//             as removeProven allows, else, as the contact a writer may still be at, put back.
//   Returned  another program's version that the writer's swap back returned to the target (the
//             record's putBack): put there by the writer, and never removed.
//   Theirs    anything else, of any kind: another program's version, never removed.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "files/keyed_code.hpp"
#include "files/removal.hpp"
#include "files/temporary_names.hpp"
#include "files/version.hpp"

namespace files {

enum class Holds { Own, Basis, Returned, Theirs };

// What `version` (read under `key`) is to the writer of the temporary named `name`.
Holds holds(const CodeKey& key, const TemporaryName& name, const Version& version);

// Removes the entry `entryName` (a temporary's name) of the directory open as `dirFd` as removeProven
// does, when it holds under one of `keys` what `removable` accepts (an armed name: give the key its tag
// passes alone). `held`, when given, learns what it held (Theirs where no regular file was read);
// `remove` as removeProven's.
Removal removeHolding(std::span<const CodeKey> keys, int dirFd, const std::string& entryName, std::size_t largestOwn,
                      const std::function<bool(Holds)>& removable, Holds* held = nullptr,
                      const std::function<int(const struct stat& proven)>& remove = {});

}  // namespace files
