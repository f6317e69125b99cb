#pragma once
// Files caught in the middle of another program's rewrite, looked at again once their stamps have settled
// (files::settleDelay, by the file system's clock), without freezing the program: the store runs on the program's one
// thread, so a wait is cut into short pauses with a turn of the message loop after each (vb::DoEvents), and the window
// answers meanwhile. How long a wait lasts is measured on the program's monotonic clock; no stamp is ever compared with
// it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "files/file_stamp.hpp"
#include "files/file_system_clock.hpp"
#include "files/writers.hpp"

namespace contactstore {

// A file caught mid-rewrite is looked at this many times in all, a tick of its clock apart.
inline constexpr int kSettleRounds = 3;

// How long a file emptied or cut short is given to be written whole, and how long ago a change still says its writer
// may come back (files/writers.hpp).
using files::kComeBackWindow;
using files::kRewriteWindow;

// What a look that caught a file mid-rewrite asks for.
struct Caught {
    // How long to wait before the next look: until the read's stamp would be settled (at most a tick).
    std::int64_t lookAgainIn = 0;
    // Whether the file may still be being written (the judge of writers, files/writers.hpp): it is then looked at again
    // as lookUntilSettled says, whatever the rounds.
    bool beingWritten = false;
};

// Waits `nanoseconds` (never more than one tick of a file system's clock at a time).
void waitForSettling(std::int64_t nanoseconds);

// Looks at each of `keys` with `look(key, lastLook)`, which returns what it caught of a file caught mid-rewrite, or
// nothing once it is done with the key. Those caught are looked at again, all of them after one wait (the longest any
// asked for), kSettleRounds looks in all, or, a fine tick apart, until kRewriteWindow has passed since the first catch
// of a file that may still be being written, and then as long as its writer's last write asks to be old enough (up to
// kRewriteWindow more); the last is made with `lastLook`, which takes each file as it then is and returns nothing.
// `beforeLookingAgain` runs after each wait (the caller's time reference moves on).
template <class Key, class Look>
void lookUntilSettled(std::vector<Key> keys, Look&& look, const std::function<void()>& beforeLookingAgain = {}) {
    struct Pending {
        Key key;
        std::int64_t lookUntil = 0;  // monotonic; 0 until a catch asked for the window
        std::int64_t latest = 0;     // monotonic: the window's end, a write's wait included
    };
    std::vector<Pending> pending;
    pending.reserve(keys.size());
    for (Key& key : keys) pending.push_back({std::move(key), 0, 0});
    std::vector<Key>().swap(keys);
    for (int round = 1; !pending.empty(); ++round) {
        if (round > 1 && beforeLookingAgain) beforeLookingAgain();
        const std::int64_t now = files::monotonicNow();
        std::vector<Pending> again;
        std::int64_t wait = 0;
        for (Pending& p : pending) {
            const bool lastLook = round >= kSettleRounds && now >= p.lookUntil;
            const std::optional<Caught> caught = look(p.key, lastLook);
            // A key done with goes at once, so that the keys of a long look (every file name of a folder's first read)
            // are not held beside what the looks made of them.
            if (!caught) {
                p.key = Key();
                continue;
            }
            if (caught->beingWritten && p.lookUntil == 0) {
                p.lookUntil = now + kRewriteWindow;
                p.latest = p.lookUntil + kRewriteWindow;
            } else if (!caught->beingWritten && p.lookUntil != 0) {
                p.lookUntil = std::max(p.lookUntil, std::min(now + caught->lookAgainIn, p.latest));
            }
            // A file given time to be written whole waits for its writer, not for its clock.
            const std::int64_t delay = p.lookUntil > now ? std::min(files::kFineTick, p.lookUntil - now) : caught->lookAgainIn;
            wait = std::max(wait, delay);
            again.push_back(std::move(p));
        }
        pending = std::move(again);
        if (!pending.empty()) waitForSettling(wait);
    }
}

}  // namespace contactstore
