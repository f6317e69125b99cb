#pragma once
// Putting right what a killed writer left in a directory: its temporaries (temporary.hpp).
//
// Names found in a folder are input, not proof: other programs and, in a shared folder, other users may put anything
// there under a temporary's name, or move a file under the name of one of this writer's. The recovery acts only on a
// temporary proven this user's program's under a key of this user's (its own, temporary_key.hpp, or one recorded in the
// folder's tree, which the caller gives): an unswapped one by its contents, whose keyed code its name carries; an armed
// one by its swap record's tag. Its owner does not matter: a swap may have parked another user's file under a name of
// this writer's, and content decides. Any other entry named like a temporary is left as it is and named, each time, in
// Recovery::unproven.
//
// What a proven temporary holds decides what becomes of it (ownership.hpp). Another program's version of any kind
// (never opened or followed), displaced by a swap ("parked"), goes back to where its contact is now (the caller says
// where: a contact renamed meanwhile is followed), as putBackParked decides. An armed temporary that is a second name
// of its target's file (the anchor of a rename over it, replace.hpp) is only a name, and goes.
//
// One rule decides which version keeps a name, here and when a live save swaps a file back: arrival. Whatever has the
// name that the writer did not put there itself (its save, or a file its swap back returned, both named by the record)
// arrived after the parked file, and is newer. A version is parked, put back, or set aside (set_aside.hpp: named at
// every recovery, never acted on again); one that cannot go back for a failure of the system stays parked, reported,
// for the next recovery.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/keyed_code.hpp"
#include "files/listing.hpp"
#include "files/ownership.hpp"
#include "files/removal.hpp"
#include "files/temporary_names.hpp"

namespace files {

struct Recovery {
    // Temporaries removed: a writer's own contents, or files its saves had replaced.
    std::size_t removed = 0;
    // Entry names another program's version was put back at.
    std::vector<std::string> putBack;
    // Another program's versions, and temporaries a process may still write, that are not at their names now (set
    // aside, or parked for the next recovery), each named once, with why.
    struct NotPutBack {
        std::string name;  // the entry name it is under now
        std::string home;  // the entry name it belonged at
        std::string reason;
    };
    std::vector<NotPutBack> notPutBack;
    // Versions an earlier run set aside, still there, by entry name (named each time: a run killed before it told of
    // them must not leave them unnamed).
    std::vector<std::string> setAsideEarlier;
    // Entries named like a temporary that no key of this user's proves, left as they are.
    struct Unproven {
        std::string name;
        std::string reason;
    };
    std::vector<Unproven> unproven;
};

struct RecoveryRules {
    // Whether the temporaries of a target are the caller's, given a temporary's stem: the target, or for a long one its
    // head, a code and its extension (temporary_names.hpp).
    std::function<bool(std::string_view stem)> wanted;
    // The entry name a parked version (the entry `parked`) goes back to: where what its target held is now. Given the
    // target ("" for a long target no longer in the folder); "" when it belongs nowhere now. Unset: the target.
    std::function<std::string(const std::string& parked, const std::string& target)> belongsAt;
    // No file larger than this can be a writer's own contents or the file its save was built on.
    std::size_t largestOwn = std::size_t{64} << 20;
    // The keys that may have named temporaries here (temporary_key.hpp), tried beside the user's own.
    std::vector<CodeKey> keys;
};

// How a temporary of the writer's own that a process may still write is named, before the judge's why.
inline constexpr const char* kKeptForTheNextRecovery = "a temporary of this program's, kept for the next recovery: ";

// What became of a parked version.
struct PutBack {
    enum class Outcome {
        PutBack,               // the parked version has the name
        PutBackOlderSetAside,  // it has the name, and an older version that had it is set aside, or the
                               // writer's own save, which a process may still write, is kept (`entry`)
        SetAside,              // a newer version has the name: the parked one is set aside (`entry`)
        Parked,                // the system refused a step: it stays parked under `entry`, for the next recovery
    };
    Outcome outcome = Outcome::PutBack;
    std::string entry;   // what is set aside, or stays parked; "" for PutBack
    std::string reason;  // why it is not at the name
    bool atItsName() const { return outcome == Outcome::PutBack || outcome == Outcome::PutBackOlderSetAside; }
};

// Puts another program's version parked under the armed temporary `parked` (its swap record `record`, its codes under
// `key`) in the directory open as `dirFd` back at the entry `home`, by arrival (above): a save of the writer's it
// replaces is removed as removeProven allows, else kept while a process may write it, else set aside; a version the
// writer returned there is set aside. Afterwards `parked` names nothing of the writer's. A version not at the name says
// the true cause.
PutBack putBackParked(const CodeKey& key, int dirFd, const std::string& parked, const std::string& home,
                      const SwapRecord& record, std::size_t largestOwn) noexcept;

// Recovers the temporaries among `listing`'s entries of the directory open as `dirFd`. The caller holds the lock that
// every writer of these temporaries writes under (temporary.hpp). Failures to remove are passed over (the caller's own
// clutter, for the next time). With no key at all (none was ever made, none is given), every temporary of the caller's
// targets is unproven.
Recovery recoverStaleTemporaries(int dirFd, const Listing& listing, const RecoveryRules& rules) noexcept;

}  // namespace files
