#pragma once
// The export's folder step: the item collection each card kind's contacts are saved into. With the folders option off,
// every kind's target is the contacts folder's own Items. With it on, each kind's sub-folder (card_kind.hpp), looked up
// by name in the contacts folder in kind order, and created when missing if its kind passes the filter (in Accountants
// Office mode only the clients' folder is ever created); the target is the sub-folder's Items.
//
// Errors of the folder step are ignored statement by statement: a failed look-up counts as missing, a failed creation
// or a missing folder leaves that target unset. Each error other than a plain "not found" is logged ("Could not <step>
// the folder ..., skipped: <description> (Error No: <number>)") and kept as the target's cause, so that a card sent to
// the unset target fails with the store's own error rather than "Object variable not set". The store's errors never
// leave the step.

#include <array>
#include <optional>
#include <string>

#include "com/create.hpp"
#include "transfer/card_kind.hpp"
#include "vb/error.hpp"

namespace transfer {

// One kind's target after the folder step: the items to save into, or none, with the error that left it so when the
// store raised one (the first, being the root of any later).
struct FolderTarget {
    com::ComPtr<com::IDispatch> items;
    std::optional<vb::Error> cause;
};

using KindFlags = std::array<bool, kCardKinds.size()>;
using FolderTargets = std::array<FolderTarget, kCardKinds.size()>;

// `contacts` is the default contacts folder and `contactsName` its name; `wanted` the kinds the card-type filter lets
// through, by CardKind.
FolderTargets OpenFolderTargets(com::IDispatch& contacts, const std::string& contactsName, bool perKindFolders,
                                bool accountantsOffice, const KindFlags& wanted);

}  // namespace transfer
