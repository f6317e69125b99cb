// A save goes in place by swapping it with the contact's file, and what the swap displaced is
// removed only once known to be the file the save was built on. Another program's file that the
// swap displaced is put back: at once, or, when the swap back fails or the writer is killed
// between the swaps, by the next holder of the address book's lock; a third program's newer file
// keeps the name. Each interleaving is driven at the system call where it happens.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/file_stamp.hpp"
#include "files/temporary_key.hpp"
#include "later_clock.hpp"
#include "others_edits_fixture.hpp"
#include "system_call_hook.hpp"

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

using testenv::SystemCall;

class SwapInterleavings : public OthersEdits {
protected:
    // Another program's edit: `line` added to the card, written beside it and renamed over it.
    // Each edit is stamped later than the one before, as edits made apart are: the file system
    // stamps times from a coarse clock (a few milliseconds a step), so two edits in one step
    // would carry one modification time, and the recovery tells the newer of two files by it.
    void theyAdd(const fs::path& file, const std::string& line) {
        std::string text = readFile(file);
        text.insert(text.rfind("END:VCARD"), line + "\r\n");
        const fs::path editing = dir.path() / ".their-editor";
        writeFile(editing, text);
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        theirLastEdit_ = std::max(files::nanoseconds(now), theirLastEdit_ + 1'000'000);
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<std::time_t>(theirLastEdit_ / 1'000'000'000),
                                           static_cast<long>(theirLastEdit_ % 1'000'000'000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, editing.c_str(), times, 0), 0);
        fs::rename(editing, file);
    }
    // The store's hidden entries but its lock file and key file: what a save or a kill left.
    // What the next transfer does first: open the address book afresh and take its lock.
    void nextTransfer() {
        reopen();
        folder->book().lockForTransfer();
    }
    // A save of FN "Ours" to the contact of `key`, with `hook` on the system calls.
    void saveOurs(const std::string& key, const testenv::SystemCallHook& hook) {
        const testenv::ScopedSystemCallHook scoped(hook);
        ContactItem item = found(key);
        item.set("FullName", "Ours");
        item.save();
        folder->flush();
    }

    // A save of the contact in `file` (found by `key`) killed right after its swap displaced
    // their edit, which came in the instant before: their edit is parked under the temporary.
    void killedAfterTheSwapDisplacedTheirEdit(const std::string& key, const fs::path& file) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int exchanges = 0;
            saveOurs(key, [&](const SystemCall& call) {
                if (exchanges == 1 && call.kind == SystemCall::StatAt) ::kill(::getpid(), SIGKILL);
                if (call.kind == SystemCall::RenameExchange && exchanges++ == 0) theyAdd(file, "NICKNAME:theirs");
                return 0;
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed after its swap";
        ASSERT_EQ(leftBehind().size(), 1u) << "their edit is not parked";
    }

private:
    std::int64_t theirLastEdit_ = 0;  // the modification time of their last edit, in nanoseconds
};

// Each case: the writer is killed at one system call of the placement, their edit having come in
// the instant before the swap; the next transfer puts everything right, and a save after it
// holds both.
TEST_F(SwapInterleavings, AWriterKilledAnywhereInASwapLosesNoEditOfAnotherProgram) {
    struct Case {
        const char* name;
        bool theyEdit;
        std::function<bool(const SystemCall&, int exchanges)> killHere;
    };
    const std::vector<Case> cases = {
        {"after the swap, before it looks at what it displaced", true,
         [](const SystemCall& call, int exchanges) { return exchanges == 1 && call.kind == SystemCall::StatAt; }},
        {"at the swap back", true,
         [](const SystemCall& call, int exchanges) { return exchanges == 1 && call.kind == SystemCall::RenameExchange; }},
        {"after the swap back", true,
         [](const SystemCall& call, int exchanges) { return exchanges == 2 && call.kind == SystemCall::StatAt; }},
        {"as it removes the file its save displaced", false,
         [](const SystemCall& call, int) { return call.kind == SystemCall::Unlink; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int exchanges = 0;
            saveOurs(key, [&](const SystemCall& call) {
                if (c.killHere(call, exchanges)) ::kill(::getpid(), SIGKILL);
                if (call.kind == SystemCall::RenameExchange && exchanges++ == 0 && c.theyEdit) theyAdd(file, "NICKNAME:theirs");
                return 0;
            });
            ::_exit(0);  // not killed: the case never came about
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed where the case says";

        nextTransfer();
        EXPECT_TRUE(leftBehind().empty()) << ::testing::PrintToString(leftBehind());
        EXPECT_TRUE(folder->skippedFiles().empty());
        if (c.theyEdit) {
            EXPECT_NE(readFile(file).find("NICKNAME:theirs"), std::string::npos) << readFile(file);
        }
        saveOurs(key, [](const SystemCall&) { return 0; });
        const std::string text = readFile(file);
        EXPECT_NE(text.find("FN:Ours"), std::string::npos) << text;
        if (c.theyEdit) {
            EXPECT_NE(text.find("NICKNAME:theirs"), std::string::npos) << text;
        }
    }
}

// The swap back fails: the transfer fails naming where their file is kept, and the next transfer
// puts it back.
TEST_F(SwapInterleavings, ASwapBackThatFailsKeepsTheirFileForTheNextTransfer) {
    const fs::path file = dir.path() / stored("K");
    int exchanges = 0;
    const auto [number, text] = errorOf([&] {
        saveOurs("K", [&](const SystemCall& call) {
            if (call.kind != SystemCall::RenameExchange) return 0;
            if (++exchanges == 1) theyAdd(file, "NICKNAME:theirs");
            return exchanges == 2 ? EIO : 0;
        });
    });
    EXPECT_EQ(number, 75);
    ASSERT_EQ(leftBehind().size(), 1u);
    const fs::path kept = dir.path() / leftBehind()[0];
    EXPECT_NE(text.find(kept.string()), std::string::npos) << text;
    EXPECT_NE(text.find("Input/output error"), std::string::npos) << text;
    EXPECT_NE(text.find("the next transfer puts it back"), std::string::npos) << text;
    EXPECT_NE(readFile(kept).find("NICKNAME:theirs"), std::string::npos);

    nextTransfer();
    EXPECT_TRUE(leftBehind().empty());
    EXPECT_NE(readFile(file).find("NICKNAME:theirs"), std::string::npos) << readFile(file);
}

// What the swap displaced cannot be looked at (the system refuses its removal): the save is in place, and said to
// be; the transfer fails naming where the displaced file is kept, never saying the contact was not stored.
TEST_F(SwapInterleavings, ADisplacedFileThatCannotBeLookedAtLeavesTheSaveInPlaceAndSaysSo) {
    const fs::path file = dir.path() / stored("K");
    bool swapped = false;
    const auto [number, text] = errorOf([&] {
        saveOurs("K", [&](const SystemCall& call) {
            if (call.kind == SystemCall::RenameExchange) swapped = true;
            return swapped && call.kind == SystemCall::Unlink ? EIO : 0;
        });
    });
    EXPECT_EQ(number, 75);
    EXPECT_NE(text.find("\"" + file.string() + "\" is in place, but what it displaced could not be looked at"), std::string::npos) << text;
    EXPECT_NE(readFile(file).find("FN:Ours"), std::string::npos);
    for (const std::string& notice : folder->book().notices()) EXPECT_EQ(notice.find("was not stored"), std::string::npos) << notice;
    nextTransfer();
    EXPECT_TRUE(leftBehind().empty());
    EXPECT_NE(readFile(file).find("FN:Ours"), std::string::npos);
}

// A third program renames its file over the save between the swap and the swap back: the newest
// file keeps the name and gets the save; the file it superseded is set aside and named.
TEST_F(SwapInterleavings, AThirdProgramsFileBetweenTheSwapsKeepsTheNameAndGetsTheSave) {
    const fs::path file = dir.path() / stored("K");
    const std::string original = readFile(file);
    int exchanges = 0;
    saveOurs("K", [&](const SystemCall& call) {
        if (call.kind != SystemCall::RenameExchange) return 0;
        ++exchanges;
        if (exchanges == 1) theyAdd(file, "NICKNAME:theirs");
        if (exchanges == 2) {
            // The third program's card, made from the contact as it first was, renamed over the save.
            writeFile(file, original);
            theyAdd(file, "NICKNAME:third");
        }
        return 0;
    });
    const std::string text = readFile(file);
    EXPECT_NE(text.find("NICKNAME:third"), std::string::npos) << text;
    EXPECT_NE(text.find("FN:Ours"), std::string::npos) << text;
    ASSERT_EQ(leftBehind().size(), 1u);
    const fs::path aside = dir.path() / leftBehind()[0];
    EXPECT_NE(readFile(aside).find("NICKNAME:theirs"), std::string::npos);
    ASSERT_EQ(folder->skippedFiles().size(), 1u);
    EXPECT_EQ(folder->skippedFiles()[0].path, aside);
    EXPECT_NE(folder->skippedFiles()[0].reason.find("superseded"), std::string::npos);

    // Named again by every later transfer, as long as it is there: one killed before it told of it
    // must not leave it unnamed.
    for (int transfer = 0; transfer < 2; ++transfer) {
        nextTransfer();
        ASSERT_EQ(folder->skippedFiles().size(), 1u);
        EXPECT_EQ(folder->skippedFiles()[0].path, aside);
        EXPECT_NE(folder->skippedFiles()[0].reason.find("set aside"), std::string::npos) << folder->skippedFiles()[0].reason;
    }
}

// What another program does to the name at each swap: their latest file ends at the name, with
// the save applied to it where it could be; one that came in the instant before the last swap of
// a save that gave up is put there by the next transfer.
TEST_F(SwapInterleavings, WhatOthersDoToTheNameAtEachSwapIsKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, int exchange)> theyDo;  // before the exchange'th swap
        bool saved;  // else the save fails, having kept changing
    };
    const std::vector<Case> cases = {
        {"removed before the swap: written anew",
         [](const fs::path& file, int exchange) {
             if (exchange == 1) fs::remove(file);
         },
         true},
        {"their edit before the swap, the save removed before the swap back",
         [&](const fs::path& file, int exchange) {
             if (exchange == 1) theyAdd(file, "NICKNAME:theirs");
             if (exchange == 2) fs::remove(file);
         },
         true},
        {"their edit before every swap: it kept changing",
         [&](const fs::path& file, int exchange) { theyAdd(file, "NICKNAME:edit" + std::to_string(exchange)); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        int exchanges = 0;
        const auto [number, text] = errorOf([&] {
            saveOurs(key, [&](const SystemCall& call) {
                if (call.kind == SystemCall::RenameExchange) c.theyDo(file, ++exchanges);
                return 0;
            });
        });
        const std::string card = readFile(file);
        if (c.saved) {
            EXPECT_TRUE(leftBehind().empty()) << ::testing::PrintToString(leftBehind());
            EXPECT_EQ(number, 0) << text;
            EXPECT_NE(card.find("FN:Ours"), std::string::npos) << card;
            EXPECT_NE(card.find(key + "@example.com"), std::string::npos) << card;
            if (exchanges > 1) {
                EXPECT_NE(card.find("NICKNAME:theirs"), std::string::npos) << card;
            }
        } else {
            // Their latest file was displaced by the last swap, as it came in the instant before:
            // kept, named, and put back at the name by the next transfer.
            EXPECT_EQ(number, 75);
            EXPECT_NE(text.find("kept changing"), std::string::npos) << text;
            const std::string latest = "NICKNAME:edit" + std::to_string(exchanges);
            ASSERT_EQ(leftBehind().size(), 1u);
            EXPECT_NE(text.find(leftBehind()[0]), std::string::npos) << text;
            EXPECT_NE(readFile(dir.path() / leftBehind()[0]).find(latest), std::string::npos);
            nextTransfer();
            EXPECT_NE(readFile(file).find(latest), std::string::npos) << readFile(file);
            ASSERT_EQ(folder->skippedFiles().size(), 1u) << "the older version it superseded is set aside and named";
        }
    }
}

// Another program rewrites the contact in place, keeping its length, and puts its times back (as
// rsync --inplace -t or cp --preserve=timestamps onto the file do): inode, size and modification
// time are what the save read. At every call of the placement, their edit ends at the name (with
// the save applied to it) or set aside and named: content, not the stamp, says whether what a
// swap displaced is the file the save was built on.
TEST_F(SwapInterleavings, ASameLengthRewriteWithItsTimesPutBackIsNeverTakenForTheFileTheSaveReads) {
    // A minute on, as a contact untouched for a while is saved: every stamp would vouch.
    const auto saveAMinuteOn = [&](const std::string& key, const testenv::SystemCallHook& hook) {
        const testenv::LaterClock later(60'000'000'000, hook);
        ContactItem item = found(key);
        item.set("FullName", "Ours");
        item.save();
        folder->flush();
    };
    // The calls of one placement, counted on a contact no one else touches.
    int calls = 0;
    stored("Counted");
    saveAMinuteOn("Counted", [&](const SystemCall&) {
        ++calls;
        return 0;
    });
    ASSERT_GT(calls, 3);
    for (int at = 0; at < calls; ++at) {
        SCOPED_TRACE("rewritten at call " + std::to_string(at));
        const std::string key = "K" + std::to_string(at);
        const fs::path file = dir.path() / stored(key);
        // Their edit: the mail address's first letter, in place, the times put back.
        const auto rewriteInPlace = [&] {
            struct stat before {};
            ASSERT_EQ(::stat(file.c_str(), &before), 0);
            const std::string text = readFile(file);
            const std::size_t at = text.find(key + "@example.com");
            ASSERT_NE(at, std::string::npos);
            const int fd = ::open(file.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, "Z", 1, static_cast<off_t>(at)), 1);
            ::close(fd);
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            ASSERT_EQ(after.st_ino, before.st_ino);
            ASSERT_EQ(after.st_size, before.st_size);
            ASSERT_EQ(files::nanoseconds(after.st_mtim), files::nanoseconds(before.st_mtim));
        };
        int call = 0;
        const auto [number, text] = errorOf([&] {
            saveAMinuteOn(key, [&](const SystemCall&) {
                if (call++ == at) rewriteInPlace();
                return 0;
            });
        });
        EXPECT_EQ(number, 0) << text;
        const std::string theirs = "Z" + key.substr(1) + "@example.com";
        std::string where = readFile(file);
        for (const SkippedFile& kept : folder->skippedFiles()) where += readFile(kept.path);
        EXPECT_NE(where.find(theirs), std::string::npos) << "their edit is lost:\n" << readFile(file);
        EXPECT_NE(readFile(file).find("FN:Ours"), std::string::npos) << readFile(file);
        for (const std::string& hidden : leftBehind()) {
            bool named = false;
            for (const SkippedFile& kept : folder->skippedFiles()) named = named || kept.path.filename() == hidden;
            EXPECT_TRUE(named) << hidden << " is hidden and unnamed";
        }
    }
}

// Another program puts a symbolic link, a folder or a FIFO at the contact's name in the instant
// before the swap: it goes back to the name at once (never opened or followed), named in the log,
// and the save is stored as a contact of its own; nothing is left under a hidden name.
TEST_F(SwapInterleavings, AnEntryOfAnyKindThatASwapDisplacedGoesBackAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& at)> make;
        fs::file_type kind;
    };
    const std::vector<Case> cases = {
        {"a symbolic link", [](const fs::path& at) { fs::create_symlink("elsewhere.vcf", at); }, fs::file_type::symlink},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, fs::file_type::directory},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, fs::file_type::fifo},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        bool made = false;
        const auto [number, text] = errorOf([&] {
            saveOurs(key, [&](const SystemCall& call) {
                if (call.kind == SystemCall::RenameExchange && !made) {
                    made = true;
                    fs::remove(file);
                    c.make(file);
                }
                return 0;
            });
        });
        EXPECT_EQ(number, 0) << text;
        EXPECT_EQ(fs::symlink_status(file).type(), c.kind) << "it is not back at its name";
        EXPECT_TRUE(leftBehind().empty()) << ::testing::PrintToString(leftBehind());
        bool named = false;
        for (const SkippedFile& skipped : folder->skippedFiles()) named = named || skipped.path == file;
        EXPECT_TRUE(named) << "the entry at the contact's name is not named";
        int ours = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (e.is_regular_file() && e.path().extension() == ".vcf") ours += readFile(e.path()).find("FN:Ours") != std::string::npos;
        }
        EXPECT_EQ(ours, n) << "the save is not stored as a contact of its own";
        fs::remove(file);
    }
}

// Their edit parked by a killed save goes to where the contact is by the time of the next
// transfer: another program renamed it meanwhile (the killed save in it), so there, and not back
// to the name it had, which would give the card a second file.
TEST_F(SwapInterleavings, AParkedEditGoesWhereItsContactIsNow) {
    const fs::path file = dir.path() / stored("K");
    killedAfterTheSwapDisplacedTheirEdit("K", file);
    const fs::path renamed = dir.path() / "renamed-by-a-sync-tool.vcf";
    fs::rename(file, renamed);

    nextTransfer();
    EXPECT_FALSE(fs::exists(file)) << "put back under the name it had";
    EXPECT_NE(readFile(renamed).find("NICKNAME:theirs"), std::string::npos) << readFile(renamed);
    EXPECT_TRUE(leftBehind().empty()) << ::testing::PrintToString(leftBehind());
    EXPECT_TRUE(folder->skippedFiles().empty());
    for (const auto& [uid, files] : filesByUid(dir.path())) EXPECT_EQ(files.size(), 1u) << uid;
    EXPECT_EQ(found("K").fileName(), renamed.filename().string());
}

// The same, but the parked edit cannot be read (another user's file, closed to this one): its card
// cannot be told, so it is not put back under the name it had beside the contact renamed since,
// which would leave two files with one UID; it is set aside and named.
TEST_F(SwapInterleavings, AParkedEditThatCannotBeReadIsSetAsideWhereItsNameHoldsNoContact) {
    const fs::path file = dir.path() / stored("K");
    killedAfterTheSwapDisplacedTheirEdit("K", file);
    const fs::path renamed = dir.path() / "renamed-by-a-sync-tool.vcf";
    fs::rename(file, renamed);
    {
        const testenv::ScopedSystemCallHook closedToThisUser([](const SystemCall& call) {
            return call.kind == SystemCall::Open && call.name && std::string_view(call.name).find(".tmp-") != std::string_view::npos
                       ? EACCES
                       : 0;
        });
        nextTransfer();
        folder->count();
    }
    EXPECT_FALSE(fs::exists(file)) << "put back under the name it had";
    for (const auto& [uid, files] : filesByUid(dir.path())) EXPECT_EQ(files.size(), 1u) << uid;
    ASSERT_EQ(leftBehind().size(), 1u);
    ASSERT_EQ(folder->skippedFiles().size(), 1u);
    EXPECT_EQ(folder->skippedFiles()[0].path.filename(), leftBehind()[0]);
    EXPECT_NE(readFile(dir.path() / leftBehind()[0]).find("NICKNAME:theirs"), std::string::npos);
}

// The key a killed save named its temporary with was kept in the book's key file and in the data
// folder before that save; the lock file keeps nothing. Whichever one copy is lost afterwards (the
// lock file deleted, emptied or opened to others, as users do with a stale lock; the book's key
// file; the user's key; the whole data folder), or where an older version kept the key in the lock
// file alone, the next transfer proves what the save left and puts their edit back. With every copy
// gone, the temporary is left as it is and named, with how many there are.
TEST_F(SwapInterleavings, WhatAKilledSaveLeftIsPutRightWhicheverCopyOfTheKeyIsLost) {
    const TempDir dataFolders;
    const fs::path lockFile = dir.path() / AddressBook::kLockFileName;
    const fs::path keyFile = dir.path() / files::kBookKeyFile;
    const auto newDataFolder = [&] { files::setTemporaryKeyFolder(dataFolders.path() / "new"); };
    const auto asAnOlderVersionKeptIt = [&] {
        std::string line = "book ";
        for (const unsigned char c : readFile(keyFile)) line += "0123456789abcdef"[c >> 4] + std::string(1, "0123456789abcdef"[c & 15]);
        writeFile(lockFile, line + "\n");
        fs::permissions(lockFile, fs::perms(0600));
        fs::remove(keyFile);
        newDataFolder();
    };
    struct Loss {
        const char* name;
        std::function<void()> lose;
        bool provable;
    };
    const std::vector<Loss> losses = {
        {"the lock file deleted", [&] { fs::remove(lockFile); }, true},
        {"the lock file emptied", [&] { fs::resize_file(lockFile, 0); }, true},
        {"the lock file opened to others", [&] { fs::permissions(lockFile, fs::perms(0644)); }, true},
        {"the book's key file deleted", [&] { fs::remove(keyFile); }, true},
        {"the user's key deleted",
         [&] {
             fs::remove(files::temporaryKeyFolder() / files::kTemporaryKeyFile);
             files::setTemporaryKeyFolder(files::temporaryKeyFolder());  // read anew, as by the next process
         },
         true},
        {"a new data folder", newDataFolder, true},
        {"kept by an older version, in the lock file alone", asAnOlderVersionKeptIt, true},
        {"every copy gone",
         [&] {
             fs::remove(keyFile);
             fs::remove(lockFile);
             newDataFolder();
         },
         false},
    };
    int n = 0;
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        files::setTemporaryKeyFolder(dataFolders.path() / key);
        files::temporaryKey();
        nextTransfer();
        killedAfterTheSwapDisplacedTheirEdit(key, file);
        const std::vector<std::string> parked = leftBehind();
        loss.lose();

        nextTransfer();
        if (loss.provable) {
            EXPECT_NE(readFile(file).find("NICKNAME:theirs"), std::string::npos) << "their edit is not back";
            EXPECT_TRUE(leftBehind().empty()) << ::testing::PrintToString(leftBehind());
            EXPECT_TRUE(folder->skippedFiles().empty()) << folder->skippedFiles()[0].path << ": " << folder->skippedFiles()[0].reason;
        } else {
            EXPECT_EQ(leftBehind(), parked);
            const std::vector<SkippedFile> named = folder->skippedFiles();
            ASSERT_EQ(named.size(), 1u);
            EXPECT_EQ(named[0].path, dir.path() / parked[0]);
            EXPECT_NE(named[0].reason.find("not proven its own"), std::string::npos) << named[0].reason;
            EXPECT_NE(named[0].reason.find("(1 such file in"), std::string::npos) << named[0].reason;
        }
        EXPECT_EQ(fs::file_size(lockFile), 0u) << "the lock file holds something";
        fs::remove_all(dataFolders.path() / "new");
    }
    files::setTemporaryKeyFolder({});
}

// Any name a file system allows: a contact another program named with up to 255 bytes (as sync
// tools name files after server addresses) is saved, swapped and put right after a kill.
TEST_F(SwapInterleavings, ContactsOfAnyNameAreSavedAndPutRight) {
    int n = 0;
    for (const std::size_t length : {std::size_t{185}, std::size_t{211}, std::size_t{238}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string key = "K" + std::to_string(++n);
        const fs::path stored_ = dir.path() / stored(key);
        std::string name = "server-" + std::to_string(n) + "-";
        while (name.size() + 4 < length) name += name.size() % 3 ? "x" : "\xc3\xa9";  // two bytes a character, some of them
        while (name.size() + 4 > length) name.pop_back();
        name += ".vcf";
        ASSERT_EQ(name.size(), length);
        const fs::path file = dir.path() / name;
        fs::rename(stored_, file);
        reopen();

        killedAfterTheSwapDisplacedTheirEdit(key, file);
        nextTransfer();
        EXPECT_NE(readFile(file).find("NICKNAME:theirs"), std::string::npos) << "their edit is not back";
        EXPECT_TRUE(leftBehind().empty()) << ::testing::PrintToString(leftBehind());
        saveOurs(key, [](const SystemCall&) { return 0; });
        const std::string text = readFile(file);
        EXPECT_NE(text.find("FN:Ours"), std::string::npos) << text;
        EXPECT_NE(text.find("NICKNAME:theirs"), std::string::npos) << text;
        EXPECT_TRUE(folder->skippedFiles().empty());
    }
}

// Names are input: what another program or user puts in the folder under a temporary's name,
// however its record reads, is left as it is and touches no contact; one of the shape this writer
// names its temporaries with is named, with how many there are.
TEST_F(SwapInterleavings, LookAlikeTemporariesTouchNothing) {
    const fs::path file = dir.path() / stored("K");
    const std::string contact = readFile(file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // As an old writer spelt records (the contact's inode, size and time), and as this one spells
    // them, but for a tag no one without the key can make.
    const std::vector<std::string> planted = {
        "." + file.filename().string() + ".tmp-0123456789ab-" + std::string(26, '1'),
        "." + file.filename().string() + ".tmp-0123456789ab-" + std::string(39, '2') + std::string(13, '3'),
        "." + file.filename().string() + ".tmp-0123456789ab" + std::string(13, '4'),
    };
    for (const std::string& name : planted) writeFile(dir.path() / name, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Planted\r\nEND:VCARD\r\n");

    nextTransfer();
    EXPECT_EQ(readFile(file), contact);
    for (const std::string& name : planted) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    std::set<std::string> named;
    for (const SkippedFile& skipped : folder->skippedFiles()) {
        named.insert(skipped.path.filename());
        EXPECT_NE(skipped.reason.find("not proven its own"), std::string::npos) << skipped.reason;
        EXPECT_NE(skipped.reason.find("(2 such files in \"" + dir.path().string() + "\")"), std::string::npos) << skipped.reason;
    }
    EXPECT_EQ(named, (std::set<std::string>{planted[1], planted[2]})) << "the shapes this writer names temporaries with";
    EXPECT_EQ(found("K").get("FullName"), "Stored K");
}

// A file system that cannot swap: the save is renamed over the file after a last look, made once
// the save is on disk; an edit made while a rebuilt save is made durable is seen by that look.
TEST_F(SwapInterleavings, WithoutTheSwapTheLastLookComesAfterTheSaveIsOnDisk) {
    folder->book().lockForTransfer();  // as a transfer holds it: what its file system cannot tell is said
    enum class When { WhileTheSaveIsPending, WhileTheRebuiltSaveIsSynced };
    int n = 0;
    for (const When when : {When::WhileTheSaveIsPending, When::WhileTheRebuiltSaveIsSynced}) {
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        int syncs = 0;
        saveOurs(key, [&](const SystemCall& call) {
            if (call.kind == SystemCall::RenameExchange) return EINVAL;
            if (call.kind == SystemCall::Sync) {
                ++syncs;
                if (syncs == 1 && when == When::WhileTheSaveIsPending) theyAdd(file, "NICKNAME:pending");
                if (syncs == 1 && when == When::WhileTheRebuiltSaveIsSynced) theyAdd(file, "NICKNAME:first");
                if (syncs == 2 && when == When::WhileTheRebuiltSaveIsSynced) theyAdd(file, "NICKNAME:second");
            }
            return 0;
        });
        const std::string text = readFile(file);
        EXPECT_NE(text.find("FN:Ours"), std::string::npos) << text;
        for (const char* edit : {"NICKNAME:pending", "NICKNAME:first", "NICKNAME:second"}) {
            if (when == When::WhileTheSaveIsPending && std::string(edit) != "NICKNAME:pending") continue;
            if (when == When::WhileTheRebuiltSaveIsSynced && std::string(edit) == "NICKNAME:pending") continue;
            EXPECT_NE(text.find(edit), std::string::npos) << edit << " in\n" << text;
        }
        EXPECT_TRUE(leftBehind().empty());
    }
    // What such a file system leaves open is said, once.
    std::size_t told = 0;
    for (const std::string& notice : folder->book().notices())
        told += notice.find("cannot put a contact's new version in place of the old one in a single step") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1u);
}

}  // namespace
}  // namespace contactstore::test
