// New UIDs: unique and rising within a process.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "contactstore/uid.hpp"

namespace contactstore::test {
namespace {

// The random bits of a UID: everything after the clock, the version and the counter.
std::string randomPart(const std::string& uid) { return uid.substr(19); }

TEST(NewUid, ManyInARowAreWellFormedDistinctAndRising) {
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // Enough for many UIDs in one millisecond, so the counter within a millisecond is used.
    constexpr int kCount = 5000;
    std::vector<std::string> uids;
    std::set<std::string> randomParts;
    for (int i = 0; i < kCount; ++i) uids.push_back(newUid());
    for (std::size_t i = 0; i < uids.size(); ++i) {
        ASSERT_TRUE(std::regex_match(uids[i], uuid)) << uids[i];
        if (i > 0) {
            ASSERT_LT(uids[i - 1], uids[i]);
        }
        randomParts.insert(randomPart(uids[i]));
    }
    EXPECT_EQ(randomParts.size(), uids.size());
}

}  // namespace
}  // namespace contactstore::test
