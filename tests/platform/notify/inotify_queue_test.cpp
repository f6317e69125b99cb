#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "notify/inotify_queue.hpp"

namespace {

class InotifyQueueTest : public ::testing::Test {
public:  // the table of changes below works on the fixture
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("inotify_queue_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "watched").string();
        std::ofstream(file_) << "x";
        ASSERT_GE(queue_.fd(), 0);
        wd_ = ::inotify_add_watch(queue_.fd(), file_.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
        ASSERT_GE(wd_, 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The masks drain() hands over for the watched file, and whether an overflow came.
    std::vector<uint32_t> drained(bool* overflow = nullptr) {
        std::vector<uint32_t> masks;
        queue_.drain([&](const inotify_event& e) {
            if (e.mask & IN_Q_OVERFLOW) {
                if (overflow) *overflow = true;
            } else if (e.wd == wd_) {
                masks.push_back(e.mask);
            }
        });
        return masks;
    }

    void flipMode() { ASSERT_EQ(::chmod(file_.c_str(), (mode_ ^= 0040)), 0); }

    std::filesystem::path dir_;
    std::string file_;
    mode_t mode_ = 0600;
    notify::InotifyQueue queue_;
    int wd_ = -1;
};

// Every way a change can reach the caller before it asks: each is handed over by the very
// next drain, never a moment later.
TEST_F(InotifyQueueTest, ChangeMadeBeforeTheCallIsHandedOverByTheNextDrain) {
    struct Case {
        const char* name;
        std::function<void(InotifyQueueTest&)> change;
        uint32_t mask;
    };
    const std::vector<Case> cases = {
        {"this thread changes the mode", [](InotifyQueueTest& t) { t.flipMode(); }, IN_ATTRIB},
        {"a child process changes it and ends",
         [](InotifyQueueTest& t) {
             const pid_t child = ::fork();
             if (child == 0) _exit(::chmod(t.file_.c_str(), 0644) == 0 ? 0 : 1);
             int status = 0;
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_EQ(WEXITSTATUS(status), 0);
         },
         IN_ATTRIB},
        {"a second link is made", [](InotifyQueueTest& t) {
             std::filesystem::create_hard_link(t.file_, t.dir_ / "link");
         }, IN_ATTRIB},
        {"it is renamed away", [](InotifyQueueTest& t) {
             std::filesystem::rename(t.file_, t.dir_ / "moved");
         }, IN_MOVE_SELF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drained();
        c.change(*this);
        const std::vector<uint32_t> masks = drained();
        ASSERT_FALSE(masks.empty());
        EXPECT_TRUE(masks.front() & c.mask);
        EXPECT_TRUE(drained().empty()) << "an event is handed over once";
    }
}

TEST_F(InotifyQueueTest, IdleDrainMakesNoSystemCallWhereTheRingAnswers) {
    if (!queue_.quietWhenIdle()) GTEST_SKIP() << "io_uring is not to be had here: every drain reads";
    drained();
    const uint64_t before = queue_.reads();
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(drained().empty());
    EXPECT_EQ(queue_.reads(), before);

    flipMode();
    EXPECT_EQ(drained().size(), 1u);
    EXPECT_GT(queue_.reads(), before);
    const uint64_t afterEvent = queue_.reads();
    EXPECT_TRUE(drained().empty());
    EXPECT_EQ(queue_.reads(), afterEvent) << "the ring is armed again after an event";
}

// More events than the kernel queues (an overflow) and more wake-ups than the ring holds: the
// overflow is reported, and afterwards the queue is as quiet and as watchful as before.
TEST_F(InotifyQueueTest, FloodOfEventsReportsTheOverflowAndStaysWatchful) {
    int limit = 16384;
    if (std::ifstream in("/proc/sys/fs/inotify/max_queued_events"); in) in >> limit;
    if (limit > 200000) GTEST_SKIP() << "the kernel queues too many events to overflow quickly";
    // Opens and closes alternate, so the kernel cannot fold one event into the one before.
    ASSERT_EQ(::inotify_add_watch(queue_.fd(), file_.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_MASK_ADD), wd_);
    drained();
    for (int i = 0; i <= limit / 2; ++i) ::close(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    bool overflow = false;
    drained(&overflow);
    EXPECT_TRUE(overflow);

    ASSERT_EQ(::inotify_add_watch(queue_.fd(), file_.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF), wd_);
    drained();
    const bool quiet = queue_.quietWhenIdle();
    const uint64_t before = queue_.reads();
    EXPECT_TRUE(drained().empty());
    if (quiet) {
        EXPECT_EQ(queue_.reads(), before);
    }
    flipMode();
    EXPECT_EQ(drained().size(), 1u);
}

// Only the thread that armed the ring may trust it; another thread reads, and so sees a change
// whoever made it.
TEST_F(InotifyQueueTest, AnotherThreadReadsAndSeesEveryChange) {
    drained();
    std::vector<uint32_t> seen;
    bool quietThere = true;
    std::thread other([&] {
        quietThere = queue_.quietWhenIdle();
        flipMode();
        seen = drained();
    });
    other.join();
    EXPECT_FALSE(quietThere);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(InotifyQueueTest, ChildOfForkDoesNotTrustTheParentsRing) {
    drained();
    const pid_t child = ::fork();
    if (child == 0) {
        // The child's events go to the queue it shares with the parent; it must read them.
        if (queue_.quietWhenIdle()) _exit(2);
        if (::chmod(file_.c_str(), 0644) != 0) _exit(3);
        _exit(drained().size() == 1 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(drained().empty()) << "the child took its event";
}

}  // namespace
