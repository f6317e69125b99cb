// Durability in batches: a save is seen at once but put in place only with its batch, once the
// batch is on disk; a batch that cannot be made durable is never put in place and the failure
// is told; a writer killed in the middle of saving leaves only whole cards, and the temporaries
// it left are removed by the next holder of the address book's lock, never by anyone else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "contactstore/vcard_card.hpp"
#include "files/replace.hpp"
#include "file_system_profile.hpp"
#include "files/temporary_key.hpp"
#include "later_clock.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"
#include "test_support.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

files::SyncCounts syncsSince(const files::SyncCounts& before) {
    const files::SyncCounts now = files::syncCounts();
    return {now.files - before.files, now.directories - before.directories, now.fileSystems - before.fileSystems};
}

void expectSyncs(const files::SyncCounts& actual, std::uint64_t files, std::uint64_t directories,
                 std::uint64_t fileSystems) {
    EXPECT_EQ(actual.files, files);
    EXPECT_EQ(actual.directories, directories);
    EXPECT_EQ(actual.fileSystems, fileSystems);
}

// Names in `dir`: item files and hidden entries (but the address book's lock and key files) apart.
struct Entries {
    std::vector<std::string> items;
    std::vector<std::string> hidden;
};
Entries entriesOf(const fs::path& dir) {
    Entries out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (name == AddressBook::kLockFileName || name == files::kBookKeyFile) continue;
        if (name.front() == '.') {
            out.hidden.push_back(name);
        } else if (e.path().extension() == ".vcf") {
            out.items.push_back(name);
        }
    }
    std::sort(out.items.begin(), out.items.end());
    return out;
}

class Durability : public FolderTest {
protected:
    // What a transfer's recovery leaves of the temporaries of writers killed in `book`: nothing,
    // but where a temporary has its name before its contents (no unnamed files) one cut short
    // inside its write, which is no longer what its name was made for: left as it is, and named.
    static void expectOnlyCutTemporariesLeft(const fs::path& book, Folder& recovered) {
        const std::vector<std::string> stale = entriesOf(book).hidden;
        if (testenv::cannot(testenv::Ability::UnnamedFiles).empty()) {
            EXPECT_TRUE(stale.empty()) << "the lock's holder left stale temporaries";
            return;
        }
        const std::vector<SkippedFile> skipped = recovered.skippedFiles();
        for (const std::string& name : stale) {
            const auto named = std::find_if(skipped.begin(), skipped.end(), [&](const SkippedFile& f) { return f.path.filename() == name; });
            ASSERT_NE(named, skipped.end()) << name << " is not named";
            EXPECT_NE(named->reason.find("not proven its own"), std::string::npos) << named->reason;
            EXPECT_GT(fs::file_size(book / name), 0u) << name << ": one killed before its first write holds nothing and goes";
        }
    }

    std::string saveNew(const std::string& key) {
        ContactItem item = folder->addItem();
        item.set("User3", key);
        item.save();
        return item.fileName();
    }
    // A new item whose notes make it `bytes` long, give or take a few hundred.
    std::string saveLarge(std::size_t bytes) {
        ContactItem item = folder->addItem();
        item.set("Body", std::string(bytes, 'n'));
        item.save();
        return item.fileName();
    }
};

TEST_F(Durability, SavesAreSeenAtOnceAndPutInPlaceTogetherOnceDurable) {
    const files::SyncCounts before = files::syncCounts();
    ContactItem resaved = folder->addItem();
    resaved.set("User3", "K0");
    resaved.save();
    for (int i = 1; i < 5; ++i) saveNew("K" + std::to_string(i));
    resaved.set("User3", "K0b");
    resaved.save();
    folder->addFolder("MYOB Customers");
    expectSyncs(syncsSince(before), 0, 0, 0);
    // Every read sees the pending saves; none is in place yet.
    EXPECT_TRUE(folder->find("[User3] = \"K0b\""));
    EXPECT_FALSE(folder->find("[User3] = \"K0\""));
    EXPECT_TRUE(folder->find("[User3] = \"K4\""));
    EXPECT_EQ(folder->count(), 5u);
    EXPECT_EQ(folder->itemFileNames().size(), 5u);
    EXPECT_EQ(folder->item(resaved.fileName()).get("User3"), "K0b");
    EXPECT_TRUE(entriesOf(dir.path()).items.empty());
    EXPECT_EQ(entriesOf(dir.path()).hidden.size(), 5u);

    folder->flush();
    expectSyncs(syncsSince(before), 5, 1, 0);  // each file once, then the directory
    EXPECT_EQ(entriesOf(dir.path()).items, folder->itemFileNames());
    EXPECT_TRUE(entriesOf(dir.path()).hidden.empty());
    EXPECT_NE(readFile(fileOf(resaved)).find("K0b"), std::string::npos);
    folder->flush();
    expectSyncs(syncsSince(before), 5, 1, 0);  // nothing was pending
}

TEST_F(Durability, LettingGoOfTheFolderPutsWhatIsPendingInPlace) {
    const files::SyncCounts before = files::syncCounts();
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
    EXPECT_EQ(entriesOf(dir.path()).items.size(), 3u);
}

// A batch holds no descriptors: it is as long as its count and its bytes allow, and the save
// that fills it flushes it.
TEST_F(Durability, ABatchIsBoundedByItsSavesAndItsBytesAndFlushedByTheSaveThatFillsIt) {
    const files::SyncCounts before = files::syncCounts();
    for (std::size_t i = 0; i + 1 < AddressBook::kBatchFiles; ++i) saveNew("K" + std::to_string(i));
    expectSyncs(syncsSince(before), 0, 0, 0);
    EXPECT_TRUE(entriesOf(dir.path()).items.empty());
    saveNew("last");
    expectSyncs(syncsSince(before), 0, 1, 1);  // a large batch: one sync of the file system
    EXPECT_EQ(entriesOf(dir.path()).items.size(), AddressBook::kBatchFiles);

    // Three cards of a third of the bytes each fill a batch.
    const std::size_t third = AddressBook::kBatchBytes / 3 + 1;
    saveLarge(third);
    saveLarge(third);
    expectSyncs(syncsSince(before), 0, 1, 1);
    saveLarge(third);
    expectSyncs(syncsSince(before), 3, 2, 1);
    EXPECT_EQ(entriesOf(dir.path()).items.size(), AddressBook::kBatchFiles + 3);
}

TEST_F(Durability, SubFoldersShareOneBatchFlushedFromAnyOfThem) {
    auto customers = folder->addFolder("MYOB Customers");
    auto suppliers = folder->addFolder("MYOB Suppliers");
    for (auto* sub : {&customers, &suppliers}) {
        ContactItem item = (*sub)->addItem();
        item.set("User3", "K");
        item.save();
    }
    const files::SyncCounts before = files::syncCounts();
    suppliers->flush();
    expectSyncs(syncsSince(before), 2, 3, 0);  // two items; both sub-folders and the top one
    EXPECT_EQ(entriesOf(dir.path() / "MYOB Customers").items.size(), 1u);
    EXPECT_EQ(entriesOf(dir.path() / "MYOB Suppliers").items.size(), 1u);
}

// A sync that fails (made to fail through the file layer's fault seam) fails the flush or the save
// that filled the batch, names the file and the cause, and puts nothing of the batch in place:
// a replaced item keeps what it held, new items are not there, and no temporary is left.
TEST_F(Durability, AFailedSyncPutsNothingInPlaceAndSaysWhatFailed) {
    struct Case {
        int error;
        const char* text;
        bool byTheSaveThatFillsTheBatch;
    };
    for (const Case c : {Case{EIO, "Input/output error", false}, Case{ENOSPC, "No space left on device", false},
                         Case{EIO, "Input/output error", true}}) {
        SCOPED_TRACE(std::string(c.text) + (c.byTheSaveThatFillsTheBatch ? ", a save" : ", a flush"));
        const TempDir place;
        auto book = Folder::open(place.path(), "Contacts");
        ContactItem kept = book->addItem();
        kept.set("User3", "Before");
        kept.save();
        book->flush();
        const std::string keptBytes = readFile(place.path() / kept.fileName());

        const testenv::ScopedSystemCallHook failing(testenv::failingSyncs(c.error));
        kept.set("User3", "After");
        kept.save();
        // Filled by its bytes: two new items of a third of a batch each, and the last.
        const std::string notes(c.byTheSaveThatFillsTheBatch ? AddressBook::kBatchBytes / 3 + 1 : 10, 'n');
        for (int i = 0; i < 2; ++i) {
            ContactItem item = book->addItem();
            item.set("User3", "New");
            item.set("Body", notes);
            item.save();
        }
        ContactItem last = book->addItem();
        last.set("User3", "Last");
        last.set("Body", notes);
        const auto [number, text] = errorOf([&] {
            if (c.byTheSaveThatFillsTheBatch) {
                last.save();
            } else {
                book->flush();
            }
        });
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_NE(text.find(place.path().string() + "/"), std::string::npos) << text;
        EXPECT_NE(text.find("not stored"), std::string::npos) << text;
        EXPECT_FALSE(last.isSaved());

        EXPECT_EQ(readFile(place.path() / kept.fileName()), keptBytes);
        EXPECT_EQ(entriesOf(place.path()).items, std::vector<std::string>{kept.fileName()});
        EXPECT_TRUE(entriesOf(place.path()).hidden.empty());
        EXPECT_EQ(book->count(), 1u);
        EXPECT_TRUE(book->find("[User3] = \"Before\""));
        EXPECT_FALSE(book->find("[User3] = \"After\""));
        EXPECT_FALSE(book->find("[User3] = \"New\""));
    }
}

TEST_F(Durability, ABatchThatCannotBeMadeDurableOnReleaseIsNotPutInPlace) {
    // The first save records the key of the book's temporaries, durably, in the lock file.
    const std::string kept = saveNew("Kept");
    folder->flush();
    {
        const testenv::ScopedSystemCallHook failing(testenv::failingSyncs(EIO));
        saveNew("Lost");
        reopen();
    }
    EXPECT_EQ(folder->count(), 1u);
    EXPECT_EQ(entriesOf(dir.path()).items, std::vector<std::string>{kept});
    EXPECT_TRUE(entriesOf(dir.path()).hidden.empty());
}

TEST_F(Durability, ASaveIntoAFolderRemovedMeanwhileIsToldNotPassedOver) {
    auto sub = folder->addFolder("Gone");
    ContactItem item = sub->addItem();
    item.save();
    fs::remove_all(dir.path() / "Gone");
    const auto [number, text] = errorOf([&] { sub->flush(); });
    EXPECT_EQ(number, 75);
    EXPECT_NE(text.find((dir.path() / "Gone" / item.fileName()).string()), std::string::npos) << text;
    EXPECT_EQ(sub->count(), 0u);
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

int reap(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Stops a writer started by a test (it may be waiting on its pipe) and reaps it.
int killAndReap(Spawned& child) {
    ::kill(child.pid, SIGKILL);
    ::close(child.out);
    return reap(child.pid);
}

const std::string& writer() {
    static const std::string path = testenv::binary("contactstore_save_until_killed").string();
    return path;
}

TEST_F(Durability, AWriterKilledWhileSavingLeavesOnlyWholeCardsAndTheNextTransferRemovesItsTemporaries) {
    // Rounds into the same folder, each killed at another point of its run: in its first
    // batch, and after some were put in place (it flushes every 64 saves). Each writer holds the
    // book's lock, as a transfer does.
    folder.reset();
    for (const char* ready : {"10", "100", "200"}) {
        Spawned child = spawnWithPipe({writer(), dir.path().string(), ready, "--flush-every", "64", "--default"});
        const bool started = waitForLine(child.out, "saving");
        const int status = killAndReap(child);
        ASSERT_TRUE(started) << "the writer stopped before it was saving (round " << ready << ")";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << ready;
    }
    // And once killed by the kernel inside the write of a card larger than its file-size limit.
    {
        Spawned child = spawnWithPipe({writer(), dir.path().string(), "0", "--file-size-limit", "10000", "--default"});
        ::close(child.out);
        const int status = reap(child.pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    }

    const Entries left = entriesOf(dir.path());
    EXPECT_GE(left.items.size(), 128u) << "the writers put too few batches in place: the test shows little";
    EXPECT_FALSE(left.hidden.empty()) << "the kills left no temporaries: the test shows nothing";
    for (const std::string& name : left.hidden) {
        // A temporary the kill left behind: hidden, so no reader takes it for an item.
        EXPECT_NE(name.find(".vcf.tmp-"), std::string::npos) << name;
    }
    for (const std::string& name : left.items) {
        ASSERT_TRUE(fs::is_regular_file(dir.path() / name)) << name;
        const auto card = vcard::readCard(readFile(dir.path() / name));
        ASSERT_TRUE(std::holds_alternative<vcard::ReadCard>(card))
            << name << ": " << std::get<vcard::InvalidCard>(card).reason;
        EXPECT_EQ(std::get<vcard::ReadCard>(card).document.uid + ".vcf", name);
    }
    reopen(Lock::None);
    EXPECT_EQ(folder->count(), left.items.size());
    EXPECT_TRUE(folder->skippedFiles().empty());
    EXPECT_EQ(entriesOf(dir.path()).hidden, left.hidden) << "a folder opened without the lock removed temporaries";
    {
        // A transfer some seconds later, where only time tells that no writer is at a temporary.
        const testenv::LaterClock later(3'000'000'000);
        folder->book().lockForTransfer();
    }
    expectOnlyCutTemporariesLeft(dir.path(), *folder);
}

// Only the lock's holder removes temporaries: neither a folder opened meanwhile without it nor
// a transfer refused the lock touches those of a writer at work.
TEST_F(Durability, NobodyButTheLocksHolderRemovesATemporary) {
    constexpr int kSaves = 1000;
    folder.reset();  // the writer is the transfer that holds the book
    Spawned child = spawnWithPipe({writer(), dir.path().string(), "1", "--saves", std::to_string(kSaves), "--default"});
    ASSERT_TRUE(waitForLine(child.out, "saving"));
    const testenv::ScopedEnv location("TESSALINE_CONTACTS", dir.path().string());
    int opened = 0;
    for (; opened < 200; ++opened) {
        folder.reset();
        folder = Folder::open(dir.path(), "Contacts");
        EXPECT_EQ(errorOf([] { Folder::openDefault(); }).first, 70);
        if (::kill(child.pid, 0) != 0) break;
    }
    const bool done = waitForLine(child.out, "done");
    ::close(child.out);
    const int status = reap(child.pid);
    EXPECT_TRUE(done);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the writer failed, status " << status;
    reopen();
    EXPECT_EQ(folder->count(), static_cast<std::size_t>(kSaves - kSaves / 3));  // every third save re-saves
}

// A transfer holds the address book: a second one, from another process, stops at once and
// writes nothing; the lock goes with the process that held it.
TEST_F(Durability, ASecondTransferIntoTheSameAddressBookStopsAtOnce) {
    const fs::path book = dir.path() / "book";
    Spawned child = spawnWithPipe({writer(), book.string(), "5", "--default"});
    ASSERT_TRUE(waitForLine(child.out, "saving"));
    const testenv::ScopedEnv location("TESSALINE_CONTACTS", book.string());
    const auto [number, text] = errorOf([] { Folder::openDefault(); });
    EXPECT_EQ(number, 70);
    EXPECT_NE(text.find("in use by another transfer"), std::string::npos) << text;
    EXPECT_NE(text.find(book.string()), std::string::npos) << text;
    // Open as a plain folder it can still be read.
    EXPECT_NO_THROW(Folder::open(book, "Contacts")->count());

    killAndReap(child);
    std::shared_ptr<Folder> reopened;
    {
        // Some seconds later, where only time tells that no writer is at a temporary.
        const testenv::LaterClock later(3'000'000'000);
        ASSERT_NO_THROW(reopened = Folder::openDefault());
    }
    expectOnlyCutTemporariesLeft(book, *reopened);
    // Taken again through the same book, the lock is already held.
    EXPECT_NO_THROW(Folder::openDefault());
}

// Network file systems (NFS, SMB) lock only a file opened for writing: the book's lock is taken on
// its hidden lock file, opened so, and a lock file that cannot be opened is told, naming it.
TEST_F(Durability, TheLockIsTakenOnAFileOpenedForWriting) {
    const fs::path book = dir.path() / "book";
    const testenv::ScopedEnv location("TESSALINE_CONTACTS", book.string());
    int locks = 0;
    {
        const testenv::ScopedSystemCallHook looking([&](const testenv::SystemCall& call) {
            if (call.kind != testenv::SystemCall::Lock) return 0;
            ++locks;
            struct stat st {};
            EXPECT_EQ(::fstat(call.fd, &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "locked: not a regular file";
            EXPECT_EQ(::fcntl(call.fd, F_GETFL) & O_ACCMODE, O_RDWR) << "locked: a file not open for writing";
            return 0;
        });
        ASSERT_NO_THROW(Folder::openDefault());
    }
    EXPECT_EQ(locks, 1);
    EXPECT_TRUE(fs::is_regular_file(book / AddressBook::kLockFileName));

    const fs::path other = dir.path() / "other";
    fs::create_directories(other / AddressBook::kLockFileName);  // a folder where the lock file belongs
    const testenv::ScopedEnv otherLocation("TESSALINE_CONTACTS", other.string());
    const auto [number, text] = errorOf([] { Folder::openDefault(); });
    EXPECT_EQ(number, 75);
    EXPECT_NE(text.find((other / AddressBook::kLockFileName).string()), std::string::npos) << text;
}

// A lock on a file that lost its name locks nothing: the name is made sure of when the lock is
// taken and before each batch is put in place. A lock file removed or replaced meanwhile is locked
// again where it is now, and nothing is ever written into it (it may be another transfer's, or a
// file of the user's); one another transfer holds in its place stops this one before anything of
// the batch is in place. A lock file with a second name is refused, at the start or at any later
// look: what a transfer does to its lock file would change that other file too.
TEST_F(Durability, TheLockHoldsOnlyWhileTheLockFileKeepsItsName) {
    const fs::path book = dir.path() / "book";
    const fs::path lockFile = book / AddressBook::kLockFileName;
    const testenv::ScopedEnv location("TESSALINE_CONTACTS", book.string());
    const auto lockedByAnother = [&] {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) ::close(fd);
        return locked;
    };
    const auto saved = [](const std::shared_ptr<Folder>& top, const std::string& key) {
        ContactItem item = top->addItem();
        item.set("User3", key);
        item.save();
    };
    const fs::path elsewhere = dir.path() / "elsewhere";
    {
        std::shared_ptr<Folder> top = Folder::openDefault();
        // A lock file removed, or a file of the user's renamed over it: taken again (never written),
        // and as another transfer may have written the book meanwhile, nothing of the batch is put
        // in place: the caller reads the book anew and saves again.
        const auto readAnewAndSavedAgain = [&](const std::string& key) {
            const auto [number, text] = errorOf([&] { top->flush(); });
            EXPECT_EQ(number, err::ReadAgain);
            EXPECT_NE(text.find("was removed or replaced while this transfer held it"), std::string::npos) << text;
            EXPECT_TRUE(lockedByAnother()) << "the lock file made again is not locked";
            saved(top, key);
            ASSERT_NO_THROW(top->flush());
        };
        saved(top, "first");
        fs::remove(lockFile);
        readAnewAndSavedAgain("first");
        EXPECT_EQ(fs::file_size(lockFile), 0u) << "something was written into the new lock file";
        EXPECT_EQ(entriesOf(book).items.size(), 1u);

        saved(top, "second");
        const fs::path users = book / ".a file of the user's";
        writeFile(users, "the user's own text\n");
        fs::rename(users, lockFile);
        readAnewAndSavedAgain("second");
        EXPECT_EQ(readFile(lockFile), "the user's own text\n");
        EXPECT_EQ(entriesOf(book).items.size(), 2u);

        // A second name made for the lock file while the transfer runs.
        saved(top, "third");
        fs::create_hard_link(lockFile, elsewhere);
        const auto [linkedNumber, linkedText] = errorOf([&] { top->flush(); });
        EXPECT_EQ(linkedNumber, 75);
        EXPECT_NE(linkedText.find("Refused the lock file \"" + lockFile.string() + "\""), std::string::npos) << linkedText;
        EXPECT_NE(linkedText.find("another name too (a hard link)"), std::string::npos) << linkedText;
        EXPECT_EQ(entriesOf(book).items.size(), 2u) << "a save put in place under a lock file with a second name";
        EXPECT_EQ(readFile(elsewhere), "the user's own text\n");
        fs::remove(elsewhere);

        // Another transfer's lock file in its place, held.
        saved(top, "fourth");
        const fs::path theirs = book / ".theirs";
        writeFile(theirs, "");
        const int held = ::open(theirs.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        fs::rename(theirs, lockFile);
        const auto [number, text] = errorOf([&] { top->flush(); });
        EXPECT_EQ(number, 70);
        EXPECT_NE(text.find("in use by another transfer"), std::string::npos) << text;
        EXPECT_NE(text.find(lockFile.string()), std::string::npos) << text;
        EXPECT_EQ(entriesOf(book).items.size(), 2u) << "a save put in place while another transfer held the book";
        EXPECT_EQ(fs::file_size(lockFile), 0u) << "another transfer's lock file was written into";
        ::close(held);
    }

    writeFile(elsewhere, "a file of the user's\n");
    fs::remove(lockFile);
    fs::create_hard_link(elsewhere, lockFile);
    const auto [number, text] = errorOf([] { Folder::openDefault(); });
    EXPECT_EQ(number, 75);
    EXPECT_NE(text.find("another name too (a hard link)"), std::string::npos) << text;
    EXPECT_EQ(readFile(elsewhere), "a file of the user's\n");
}

}  // namespace
}  // namespace contactstore::test
