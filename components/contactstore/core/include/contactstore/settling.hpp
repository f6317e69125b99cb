#pragma once
// Files caught in the middle of another program's rewrite, looked at again once their stamps
// have settled (files::settleDelay), without freezing the program: the store runs on the
// program's one thread, so a wait is cut into short pauses with a turn of the message loop after
// each (vb::DoEvents), and the window answers meanwhile.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "files/file_stamp.hpp"

namespace contactstore {

// A file caught mid-rewrite is looked at this many times in all, a tick of its clock apart.
inline constexpr int kSettleRounds = 3;

// A card found emptied or cut short since it was read whole is given this long after its change
// to be written whole again: a writer that truncates a file and then writes it may pause for
// longer than a tick of the clock between the two.
inline constexpr std::int64_t kRewriteWindow = 2'000'000'000;

// What a look that caught a file mid-rewrite asks for.
struct Caught {
    files::FileStamp stamp;  // of the read that caught it
    // Looked at again, a tick apart, until this real time (nanoseconds) whatever the rounds;
    // 0 for no more than the kSettleRounds looks.
    std::int64_t lookUntil = 0;
};

// Waits `nanoseconds` (never more than one tick of a file system's clock at a time).
void waitForSettling(std::int64_t nanoseconds);

// Looks at each of `keys` with `look(key, lastLook)`, which returns what it caught of a file
// caught mid-rewrite, or nothing once it is done with the key. Those caught are looked at again,
// all of them after one wait until the latest of their reads has settled (at most one tick),
// kSettleRounds looks in all, or, a fine tick apart, for as long as a catch asked
// (Caught::lookUntil, fixed by the first catch of a key); the last is made with `lastLook`, which
// takes each file as it then is and returns nothing.
template <class Key, class Look>
void lookUntilSettled(std::vector<Key> keys, Look&& look) {
    std::vector<std::pair<Key, std::int64_t>> pending;  // each key with the time it is looked at until
    pending.reserve(keys.size());
    for (Key& key : keys) pending.emplace_back(std::move(key), 0);
    for (int round = 1; !pending.empty(); ++round) {
        const std::int64_t now = files::realTimeNow();
        std::vector<std::pair<Key, std::int64_t>> again;
        std::int64_t wait = 0;
        for (auto& [key, until] : pending) {
            const bool lastLook = round >= kSettleRounds && now >= until;
            const std::optional<Caught> caught = look(key, lastLook);
            if (!caught) continue;
            const std::int64_t lookUntil = until != 0 ? until : caught->lookUntil;
            // A file given time to be written whole waits for its writer, not for its clock: it
            // is looked at again soon, as often as a fine clock ticks, until its time is up.
            const std::int64_t delay = lookUntil > now ? std::min(files::kFineTick, lookUntil - now)
                                                       : files::settleDelay(caught->stamp, now);
            wait = std::max(wait, delay);
            again.emplace_back(std::move(key), lookUntil);
        }
        pending = std::move(again);
        if (!pending.empty()) waitForSettling(wait);
    }
}

}  // namespace contactstore
