#pragma once
// "Is this hidden entry a temporary of this program's, and what does it hold?": the one answer, beside the one judge of
// writers (writers.hpp), that the sweep of stale temporaries, the recovery (recovery.hpp) and the placement of a live
// save all take. A name is input, not proof: it says only which codes would prove it (temporary_names.hpp); what an
// entry holds is told by the keyed code of its contents alone (version.hpp), never by its name, owner or stamps:
//   Own       what the writer wrote to it or, never swapped, nothing (made under its name and killed
//             before its first write): no one's contact, removed, else kept, never put back;
//   Basis     the file its save was built on, displaced by its swap or anchored before a rename
//             over it (replace.hpp): removed, else, as the contact a writer may be at, put back;
//   Returned  another program's version the writer's swap back returned to the target: never removed;
//   Theirs    anything else, of any kind: another program's version, never removed.
// Removed here means as removeProven allows (removal.hpp); kept, for the next recovery.

#include <span>
#include <string>

#include "files/keyed_code.hpp"
#include "files/removal.hpp"
#include "files/temporary_names.hpp"
#include "files/version.hpp"

namespace files {

enum class Holds { Own, Basis, Returned, Theirs };

// What `version` (read under `key`) is to the writer of the temporary named `name`.
Holds holds(const CodeKey& key, const TemporaryName& name, const Version& version);

// Removes the temporary `entryName` of the directory open as `dirFd` as removeProven does, where it
// holds under one of `keys` (an armed name's: the key its tag passes alone) Own, or Basis where
// `upTo` is Basis; `held` learns what it holds (Theirs where no regular file was read).
Removal removeHolding(std::span<const CodeKey> keys, int dirFd, const std::string& entryName, std::size_t largestOwn,
                      Holds upTo, Holds* held = nullptr);

}  // namespace files
