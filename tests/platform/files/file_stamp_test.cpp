// The one validator of a cache kept for a file (the registry's parse, a workspace's verified
// password): a stat that differs in any of its five parts names another file or another
// content, and a read vouches for a content only once the file's last change lies a whole
// timestamp tick before the read began; a wait for that is never longer than a tick.

#include <gtest/gtest.h>

#include "files/file_stamp.hpp"

namespace {

using files::FileStamp;
using files::kFineTick;
using files::kWholeSecondTick;

TEST(FileStamp, AnyPartThatDiffersIsAnotherFileOrContent) {
    const FileStamp read{1, 2, 3, 4, 5};
    struct Case {
        const char* part;
        FileStamp now;
    };
    const Case cases[] = {
        {"device", {9, 2, 3, 4, 5}},   {"inode", {1, 9, 3, 4, 5}},  {"size", {1, 2, 9, 4, 5}},
        {"modified", {1, 2, 3, 9, 5}}, {"changed", {1, 2, 3, 4, 9}},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.now == read) << c.part;
    EXPECT_TRUE((FileStamp{1, 2, 3, 4, 5}) == read);
}

// The tick is the stamp's own: two seconds for a time of whole seconds, 50 ms for a finer one.
TEST(FileStamp, AReadIsSettledOnlyATickAfterTheLastChange) {
    const std::int64_t second = 1'700'000'000'000'000'000;
    struct Case {
        const char* label;
        std::int64_t changed;
        std::int64_t readStart;
        bool settled;
    };
    const Case cases[] = {
        {"fine: a clock behind the file's", second + 7, second + 6, false},
        {"fine: the very tick of the change", second + 7, second + 7, false},
        {"fine: within the tick", second + 7, second + 7 + kFineTick, false},
        {"fine: past the tick", second + 7, second + 8 + kFineTick, true},
        {"whole second: past a fine tick", second, second + 1 + kFineTick, false},
        {"whole second: within its tick", second, second + kWholeSecondTick, false},
        {"whole second: past its tick", second, second + 1 + kWholeSecondTick, true},
    };
    for (const Case& c : cases) {
        const FileStamp stamp{1, 2, 3, c.changed, c.changed};
        EXPECT_EQ(stamp.settledBy(c.readStart), c.settled) << c.label;
    }
}

// Whatever a file's times say (a clock stepped back, a server running ahead of it), a wait for its
// stamp to settle is at most one tick of its clock.
TEST(FileStamp, AWaitForAStampToSettleIsAtMostOneTick) {
    const std::int64_t second = 1'700'000'000'000'000'000;
    struct Case {
        const char* label;
        std::int64_t changed;
        std::int64_t now;
        std::int64_t wait;
    };
    const Case cases[] = {
        {"settled", second + 7, second + 8 + kFineTick, 0},
        {"just changed: the rest of its tick", second + 7, second + 7 + kFineTick / 2, kFineTick / 2 + 1},
        {"five seconds ahead of the clock", second + 5'000'000'007, second, kFineTick},
        {"whole seconds, an hour ahead", second + 3600'000'000'000, second, kWholeSecondTick},
        {"whole seconds, changed a second ago", second, second + 1'000'000'000, kWholeSecondTick - 1'000'000'000 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files::settleDelay(FileStamp{1, 2, 3, c.changed, c.changed}, c.now), c.wait) << c.label;
    }
}

}  // namespace
