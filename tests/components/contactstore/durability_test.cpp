// Durability in batches: saves are atomic at once and synced together later; a writer killed
// in the middle of saving leaves only whole cards.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "contactstore/vcard_card.hpp"
#include "test_env.hpp"
#include "test_support.hpp"

extern char** environ;

namespace contactstore::test {
namespace {

SyncCounts syncsSince(const SyncCounts& before) {
    const SyncCounts now = syncCounts();
    return {now.files - before.files, now.directories - before.directories, now.fileSystems - before.fileSystems};
}

void expectSyncs(const SyncCounts& actual, std::uint64_t files, std::uint64_t directories, std::uint64_t fileSystems) {
    EXPECT_EQ(actual.files, files);
    EXPECT_EQ(actual.directories, directories);
    EXPECT_EQ(actual.fileSystems, fileSystems);
}

class Durability : public FolderTest {
protected:
    std::string saveNew(const std::string& key) {
        ContactItem item = folder->addItem();
        item.set("User3", key);
        item.save();
        return item.fileName();
    }
};

TEST_F(Durability, SavesAreFoundAtOnceAndSyncedTogetherOnce) {
    const SyncCounts before = syncCounts();
    ContactItem resaved = folder->addItem();
    resaved.set("User3", "K0");
    resaved.save();
    for (int i = 1; i < 5; ++i) saveNew("K" + std::to_string(i));
    resaved.set("User3", "K0b");
    resaved.save();
    folder->addFolder("MYOB Customers");
    expectSyncs(syncsSince(before), 0, 0, 0);
    EXPECT_TRUE(folder->find("[User3] = \"K0b\""));
    EXPECT_TRUE(folder->find("[User3] = \"K4\""));

    folder->sync();
    expectSyncs(syncsSince(before), 5, 1, 0);  // each file once, then the directory
    folder->sync();
    expectSyncs(syncsSince(before), 5, 1, 0);  // nothing was pending
}

TEST_F(Durability, LettingGoOfTheFolderSyncsWhatIsPending) {
    const SyncCounts before = syncCounts();
    {
        ContactItem item = folder->addItem();
        item.save();
        saveNew("K1");
        saveNew("K2");
    }
    expectSyncs(syncsSince(before), 0, 0, 0);
    reopen();
    expectSyncs(syncsSince(before), 3, 1, 0);
    EXPECT_EQ(folder->count(), 3u);
}

TEST_F(Durability, ALargeBatchIsOneFileSystemSync) {
    const SyncCounts before = syncCounts();
    for (std::size_t i = 0; i <= Directory::kFileSystemSyncFrom; ++i) saveNew("K" + std::to_string(i));
    folder->sync();
    expectSyncs(syncsSince(before), 0, 0, 1);
}

TEST_F(Durability, APendingFileRemovedSinceIsPassedOver) {
    auto sub = folder->addFolder("Gone");
    {
        ContactItem item = sub->addItem();
        item.save();
    }
    std::filesystem::remove_all(dir.path() / "Gone");
    const SyncCounts before = syncCounts();
    EXPECT_NO_THROW(sub->sync());
    expectSyncs(syncsSince(before), 0, 1, 0);
}

// Starts `argv` with its standard output on a pipe; the caller reads `out` and reaps `pid`.
struct Spawned {
    pid_t pid = -1;
    int out = -1;
};

Spawned spawnWithPipe(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Spawned s;
    const int rc = ::posix_spawn(&s.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    s.out = fds[0];
    return s;
}

// Reads `fd` until a line equal to `line` arrives; false at end of input.
bool waitForLine(int fd, const std::string& line) {
    std::string buffered;
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c != '\n') {
            buffered += c;
            continue;
        }
        if (buffered == line) return true;
        buffered.clear();
    }
    return false;
}

TEST_F(Durability, AWriterKilledWhileSavingLeavesOnlyWholeCards) {
    const std::string writer = testenv::binary("contactstore_save_until_killed").string();
    // Rounds into the same folder, each killed at another point of its run.
    for (const char* ready : {"10", "30", "60"}) {
        Spawned child = spawnWithPipe({writer, dir.path().string(), ready});
        const bool started = waitForLine(child.out, "saving");
        ::kill(child.pid, SIGKILL);
        ::close(child.out);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(started) << "the writer stopped before it was saving (round " << ready << ")";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << ready;
    }
    // And once killed by the kernel inside the write of a card larger than its file-size limit.
    {
        Spawned child = spawnWithPipe({writer, dir.path().string(), "0", "10000"});
        ::close(child.out);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    }

    std::size_t cards = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') {
            // A temporary the kill left behind: hidden, so no reader takes it for an item.
            EXPECT_NE(name.find(".vcf.tmp-"), std::string::npos) << name;
            continue;
        }
        ASSERT_TRUE(entry.is_regular_file()) << name;
        ASSERT_EQ(entry.path().extension(), ".vcf") << name;
        const auto card = vcard::readCard(readFile(entry.path()));
        ASSERT_TRUE(std::holds_alternative<vcard::ReadCard>(card))
            << name << ": " << std::get<vcard::InvalidCard>(card).reason;
        EXPECT_EQ(std::get<vcard::ReadCard>(card).document.uid + ".vcf", name);
        ++cards;
    }
    EXPECT_GE(cards, 10u);
    reopen();
    EXPECT_EQ(folder->count(), cards);
    EXPECT_TRUE(folder->skippedFiles().empty());
}

}  // namespace
}  // namespace contactstore::test
