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

// Waits `nanoseconds` (files::settleDelay: never more than one tick of the file system's clock).
void waitForSettling(std::int64_t nanoseconds);

// Looks at each of `keys` with `look(key, lastLook)`, which returns the stamp of a file it found
// caught mid-rewrite (no usable card, changed within its clock's tick before the read), or
// nothing once it is done with the key. Those caught are looked at again, all of them after one
// wait until the latest of their ticks has passed, kSettleRounds looks in all; the last is made
// with `lastLook`, which takes each file as it then is and returns nothing.
template <class Key, class Look>
void lookUntilSettled(std::vector<Key> keys, Look&& look) {
    for (int round = 1; !keys.empty(); ++round) {
        std::vector<std::pair<Key, files::FileStamp>> caught;
        for (Key& key : keys) {
            if (const std::optional<files::FileStamp> stamp = look(key, round >= kSettleRounds)) {
                caught.emplace_back(std::move(key), *stamp);
            }
        }
        keys.clear();
        if (caught.empty()) return;
        std::int64_t wait = 0;
        const std::int64_t now = files::realTimeNow();
        for (auto& [key, stamp] : caught) {
            wait = std::max(wait, files::settleDelay(stamp, now));
            keys.push_back(std::move(key));
        }
        waitForSettling(wait);
    }
}

}  // namespace contactstore
