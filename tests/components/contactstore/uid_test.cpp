// New UIDs: unique and rising within a process, and a forked child draws random bits of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Enough to use up several blocks of random bytes drawn at once.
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

// A child that shared its parent's unused random bytes would make the parent's next UID again
// whenever both draw in the same millisecond; it must draw bytes of its own instead.
TEST(NewUid, AForkedChildDrawsRandomBitsOfItsOwn) {
    for (int round = 0; round < 3; ++round) {
        newUid();  // the parent holds unused random bytes when it forks
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            std::string uids;
            for (int i = 0; i < 4; ++i) uids += randomPart(newUid());
            const bool written = ::write(fds[1], uids.data(), uids.size()) == static_cast<ssize_t>(uids.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(fds[1]);
        std::string parentParts;
        for (int i = 0; i < 4; ++i) parentParts += randomPart(newUid());
        std::string childParts(parentParts.size(), '\0');
        std::size_t got = 0;
        while (got < childParts.size()) {
            const ssize_t n = ::read(fds[0], childParts.data() + got, childParts.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(got, childParts.size());
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t width = parentParts.size() / 4;
            EXPECT_NE(childParts.substr(i * width, width), parentParts.substr(i * width, width)) << "UID " << i;
        }
    }
}

}  // namespace
}  // namespace contactstore::test
