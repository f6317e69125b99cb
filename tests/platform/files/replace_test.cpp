// Replacing a file: durable and whole when the call returns, the old file untouched and no
// temporary left when it fails, never written through a link; and temporaries placed in
// batches.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dir_entries.hpp"
#include "files/temporary_key.hpp"
#include "files/io_error.hpp"
#include "files/replace.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::modeOf;

using filestest::entriesOf;

// Subtracts each counter of an earlier snapshot from the current one, giving the file, folder and
// file-system syncs made in between; for example, a snapshot of {3, 1, 0} and a current count of
// {5, 3, 0} give {2, 2, 0}. The counts are global, so every sync made between the two calls is
// counted, whatever made it.
files::SyncCounts syncsSince(const files::SyncCounts& before) {
    const files::SyncCounts now = files::syncCounts();
    return {now.files - before.files, now.directories - before.directories, now.fileSystems - before.fileSystems};
}

// Each test gets its own temporary folder; `file` is built from `dir`, so `dir` must stay declared
// first, because members are initialised in declaration order.
class Replace : public ::testing::Test {
protected:
    testenv::TempDir dir;
    fs::path file = dir / "settings.ini";
};

TEST_F(Replace, WritesANewFilePrivateOrKeepsTheModeOfTheOneItReplacesAndSyncsBoth) {
    // Taken before the first replacement, so that the syncs of both replacements are counted.
    const files::SyncCounts before = files::syncCounts();
    files::replaceFile(file, "first\n");
    EXPECT_EQ(testenv::fileText(file), "first\n");
    // A file with nothing before it at its name is made readable and writable by its owner alone.
    EXPECT_EQ(modeOf(file), 0600u);
    // A mode set on the old file must reach its replacement; 0640 differs from the 0600 a new file
    // gets, so a kept mode can be told apart from a fresh one.
    fs::permissions(file, fs::perms(0640));
    files::replaceFile(file, "second\n");
    EXPECT_EQ(testenv::fileText(file), "second\n");
    EXPECT_EQ(modeOf(file), 0640u);
    // A single entry shows that neither replacement left a temporary beside the file.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.ini"});
    const files::SyncCounts syncs = syncsSince(before);
    // Two replacements in all give two file syncs and two folder syncs.
    EXPECT_EQ(syncs.files, 2u);
    EXPECT_EQ(syncs.directories, 2u);
}

TEST_F(Replace, ALinkInPlaceIsReplacedAndItsTargetLeftAlone) {
    const fs::path elsewhere = dir / "elsewhere.txt";
    std::ofstream(elsewhere) << "not yours";
    fs::create_symlink(elsewhere, file);
    // The target is set to 0644, so a mode borrowed through the link would show as 0644 rather
    // than the 0600 of a new file.
    fs::permissions(elsewhere, fs::perms(0644));
    files::replaceFile(file, "own\n");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(modeOf(file), 0600u) << "a link lends its target's mode to nothing";
    EXPECT_EQ(testenv::fileText(file), "own\n");
    EXPECT_EQ(testenv::fileText(elsewhere), "not yours");
}

TEST_F(Replace, AFailureNamesThePathAndTheCauseAndLeavesNothingBehind) {
    // A directory under the file's name cannot be replaced by a file.
    fs::create_directory(file);
    try {
        files::replaceFile(file, "lost\n");
        FAIL() << "no error";
    } catch (const files::IoError& e) {
        // The error keeps the system's error number; what() carries both the path and the system's
        // text for it.
        EXPECT_EQ(e.error(), EISDIR);
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(file));
    // The folder is still at the name and is the only entry, so the failed replacement left no
    // temporary.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.ini"});

    // A missing parent folder is a failure as well, not a folder made on the way.
    EXPECT_THROW(files::replaceFile(dir / "missing" / "x.ini", "x"), files::IoError);
}

// Many temporaries, synced together, then placed: what is not yet placed is not yet there.
TEST_F(Replace, ABatchIsSyncedOnceAndPlacedAfterwards) {
    // A batch of three and one just past kSyncFileSystemFrom; the second always takes the
    // file-system branch below.
    for (const std::size_t count : {std::size_t{3}, files::kSyncFileSystemFrom + 1}) {
        // A fresh folder for each count, so the entries counted at the end are this batch's alone.
        const testenv::TempDir batch;
        const int dirFd = ::open(batch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        std::vector<files::Temporary> written;
        for (std::size_t i = 0; i < count; ++i) {
            // The temporary is written under the user's key, with name, contents and mode, but it
            // is not yet placed at its name.
            written.push_back(files::writeTemporary(files::temporaryKey(), dirFd, batch.path(), "n" + std::to_string(i), "v", 0600));
        }
        EXPECT_FALSE(fs::exists(batch.path() / "n0"));
        std::vector<const files::Temporary*> pointers;
        for (const files::Temporary& t : written) pointers.push_back(&t);
        const files::SyncCounts before = files::syncCounts();
        // syncContents takes pointers, so the temporaries stay in `written` to be placed
        // afterwards.
        files::syncContents(pointers);
        const files::SyncCounts syncs = syncsSince(before);
        // Past the threshold, one sync of the whole file system stands in for the per-file syncs;
        // below it, each temporary is synced on its own.
        if (count > files::kSyncFileSystemFrom) {
            EXPECT_EQ(syncs.fileSystems, 1u);
            EXPECT_EQ(syncs.files, 0u);
        } else {
            EXPECT_EQ(syncs.fileSystems, 0u);
            EXPECT_EQ(syncs.files, count);
        }
        for (files::Temporary& t : written) EXPECT_TRUE(files::place(t, files::Placement::Replace));
        // Placing only renames; the folder is synced afterwards so that the new names are durable
        // too.
        files::syncDirectory(dirFd, batch.path());
        // One entry per name shows that each temporary went to its own name and none was left
        // under a temporary name.
        EXPECT_EQ(entriesOf(batch.path()).size(), count);
        EXPECT_EQ(testenv::fileText(batch.path() / "n0"), "v");
        ::close(dirFd);
    }
}

TEST_F(Replace, CreateNewNeverTakesAName) {
    const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    std::ofstream(dir / "taken") << "old";
    // The link points at nothing, but its name is taken all the same, so CreateNew must refuse it.
    fs::create_symlink(dir / "nowhere", dir / "link");
    for (const char* name : {"taken", "link"}) {
        files::Temporary t = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), name, "new", 0600);
        EXPECT_FALSE(files::place(t, files::Placement::CreateNew)) << name;
        // The Temporary converts to true while it still holds an unplaced file.
        EXPECT_TRUE(t) << "still held after a refused placement";
    }
    EXPECT_EQ(testenv::fileText(dir / "taken"), "old");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    files::Temporary fresh = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "fresh", "new", 0600);
    EXPECT_TRUE(files::place(fresh, files::Placement::CreateNew));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(testenv::fileText(dir / "fresh"), "new");
    // Only these three names remain: the refused temporaries, destroyed at the end of each turn of
    // the loop, leave no entry.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"fresh", "link", "taken"}));
    ::close(dirFd);
}

// The swap: what had the name is under the temporary's, which carries the record of both files'
// contents; no name is a result, and so is a file system that cannot swap; a failure leaves both
// as they were.
TEST_F(Replace, ASwapParksWhatHadTheNameUnderARecordOfBothFiles) {
    const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    std::ofstream(file) << "old";
    // The basis is the code of the contents expected at the name, under the same key the
    // temporaries use.
    const std::uint64_t basis = files::temporaryKey().code("old");
    files::Temporary t = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "settings.ini", "new", 0600);
    // The temporary is not armed until an exchange has put the old file under its name.
    EXPECT_FALSE(t.armed());
    ASSERT_EQ(files::exchange(t, basis), files::Exchanged::Swapped);
    EXPECT_TRUE(t.armed());
    EXPECT_EQ(testenv::fileText(file), "new");
    // After the swap, the old contents sit under the temporary's name.
    EXPECT_EQ(testenv::fileText(dir / t.name()), "old");
    const std::optional<files::TemporaryName> name = files::parseTemporaryName(t.name());
    ASSERT_TRUE(name && name->swap) << t.name();
    EXPECT_EQ(name->swap->written, files::temporaryKey().code("new"));
    EXPECT_EQ(name->swap->basis, basis);
    // Until prepareToPutBack runs, the record's putBack holds the same code as written.
    EXPECT_EQ(name->swap->putBack, name->swap->written) << "nothing was put back yet";
    files::prepareToPutBack(t, files::temporaryKey().code("old"));
    EXPECT_EQ(files::parseTemporaryName(t.name())->swap->putBack, files::temporaryKey().code("old"));
    // The same exchange call swaps back: the temporary now holds "new" again and the name holds
    // "old".
    ASSERT_EQ(files::exchange(t, basis), files::Exchanged::Swapped) << "swapped back";
    EXPECT_EQ(testenv::fileText(file), "old");
    EXPECT_EQ(files::parseTemporaryName(t.name())->swap->written, files::temporaryKey().code("new")) << "the record stays";

    struct Case {
        const char* name;
        testenv::SystemCallHook hook;
        // An empty result means the call must throw an IoError.
        std::optional<files::Exchanged> result;  // none: it throws
    };
    const std::vector<Case> cases = {
        {"no file has the name", testenv::failingEvery(testenv::SystemCall::RenameExchange, ENOENT), files::Exchanged::NoTarget},
        {"the file system cannot swap", testenv::failingEvery(testenv::SystemCall::RenameExchange, EINVAL),
         files::Exchanged::Unsupported},
        {"nor knows the call", testenv::failingEvery(testenv::SystemCall::RenameExchange, ENOSYS), files::Exchanged::Unsupported},
        {"the disk fails", testenv::failingEvery(testenv::SystemCall::RenameExchange, EIO), std::nullopt},
        {"the record cannot be written", testenv::failingEvery(testenv::SystemCall::Rename, EDQUOT), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own temporary, so that a failure in one case cannot affect the
        // next.
        files::Temporary fresh = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "settings.ini", "newer", 0600);
        // The hook is installed after the temporary is written, so only the exchange meets the
        // failure.
        const testenv::ScopedSystemCallHook hook(c.hook);
        if (c.result) {
            EXPECT_EQ(files::exchange(fresh, basis), *c.result);
        } else {
            try {
                files::exchange(fresh, basis);
                ADD_FAILURE() << "no error";
            } catch (const files::IoError& e) {
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            }
        }
        // Whatever the outcome, the temporary is still held with its own contents and the name
        // keeps "old".
        EXPECT_TRUE(fresh);
        EXPECT_EQ(testenv::fileText(dir / fresh.name()), "newer");
        EXPECT_EQ(testenv::fileText(file), "old");
    }
    ::close(dirFd);
}

// A file system without RENAME_NOREPLACE takes a new file by a hard link, which never takes a
// name either; a refused link is an error that names the file.
TEST_F(Replace, CreateNewWithoutNoReplaceLinksTheFileInstead) {
    const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    // RenameNoReplace failing with EINVAL is how a file system without the flag answers, which
    // sends CreateNew to the hard-link path.
    const testenv::ScopedSystemCallHook noNoReplace(testenv::failingEvery(testenv::SystemCall::RenameNoReplace, EINVAL));
    std::ofstream(dir / "taken") << "old";
    files::Temporary refused = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "taken", "new", 0600);
    EXPECT_FALSE(files::place(refused, files::Placement::CreateNew));
    EXPECT_TRUE(refused);
    EXPECT_EQ(testenv::fileText(dir / "taken"), "old");
    // The refused temporary is discarded by its holder, leaving only "taken" for the check below.
    refused.discard();

    files::Temporary fresh = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "fresh", "new", 0600);
    EXPECT_TRUE(files::place(fresh, files::Placement::CreateNew));
    EXPECT_FALSE(fresh);
    // Once linked under its new name, the temporary's own name is removed, so "fresh" is the
    // file's only name.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"fresh", "taken"})) << "no second name left behind";

    const testenv::ScopedSystemCallHook noLinks([](const testenv::SystemCall& call) {
        // EINVAL is repeated here, so the link path is taken whatever the outer hook does.
        if (call.kind == testenv::SystemCall::RenameNoReplace) return EINVAL;
        return call.kind == testenv::SystemCall::Link ? EPERM : 0;
    });
    files::Temporary unlinkable = files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "other", "new", 0600);
    try {
        files::place(unlinkable, files::Placement::CreateNew);
        ADD_FAILURE() << "no error";
    } catch (const files::IoError& e) {
        // The link's EPERM is passed on as the error, and the message names the intended path, not
        // the temporary's.
        EXPECT_EQ(e.error(), EPERM);
        EXPECT_NE(std::string(e.what()).find((dir / "other").string()), std::string::npos) << e.what();
    }
    // A failed placement keeps the temporary, so its holder can still remove it.
    EXPECT_TRUE(unlinkable) << "still held, to be removed by its holder";
    ::close(dirFd);
}

// Each call of a replacement that can fail fails it with what, where and why, and leaves the old
// file and no temporary: the late report of a write by close (as NFS gives) included.
TEST_F(Replace, EachFailingCallFailsTheReplacementAndLeavesTheOldFile) {
    using K = testenv::SystemCall;
    struct Case {
        K::Kind call;
        int error;
        const char* says;
    };
    const Case cases[] = {
        {K::Open, EACCES, "Permission denied"}, {K::Chmod, EPERM, "Operation not permitted"},
        {K::Write, ENOSPC, "No space left on device"}, {K::Stat, EIO, "Input/output error"},
        {K::Close, EIO, "Input/output error"}, {K::Sync, EIO, "Input/output error"},
        {K::Rename, EXDEV, "Invalid cross-device link"}, {K::Link, EDQUOT, "Disk quota exceeded"},
    };
    // The old file is made with no hook in place, so each case below starts from the same "old\n"
    // file.
    files::replaceFile(file, "old\n");
    fs::permissions(file, fs::perms(0640));  // a mode to set, so that its change can fail
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        {
            const testenv::ScopedSystemCallHook failing([&](const testenv::SystemCall& call) {
                // Only the replacement's own calls: the temporary's file (made with no name, in the
                // folder ".", or under its name), and the rename.
                const bool temporary = call.kind != K::Open || std::string_view(call.name) == "." ||
                                       std::string_view(call.name).starts_with(".settings.ini.tmp-");
                // Any call of the case's kind fails unless it is an open of some other name; in
                // the Chmod case, for example, every chmod returns EPERM, while an open of
                // "settings.ini" returns 0.
                return call.kind == c.call && temporary ? c.error : 0;
            });
            try {
                files::replaceFile(file, "new\n");
                ADD_FAILURE() << "no error";
            } catch (const files::IoError& e) {
                // The error number is passed on unchanged, and the message holds the file's path
                // and the system's text for that error.
                EXPECT_EQ(e.error(), c.error);
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            }
        }
        // Checked after the hook is gone: the old contents and a lone entry show that nothing was
        // changed or left behind.
        EXPECT_EQ(testenv::fileText(file), "old\n");
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.ini"});
    }
}

// A large batch is made durable by syncing its file system; a failure there names the folder.
TEST_F(Replace, AFileSystemSyncThatFailsNamesTheFolder) {
    const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    std::vector<files::Temporary> written;
    std::vector<const files::Temporary*> pointers;
    // Using <= makes kSyncFileSystemFrom + 1 temporaries, one past the threshold, so syncContents
    // takes the file-system sync.
    for (std::size_t i = 0; i <= files::kSyncFileSystemFrom; ++i) {
        written.push_back(files::writeTemporary(files::temporaryKey(), dirFd, dir.path(), "n" + std::to_string(i), "v", 0600));
    }
    for (const files::Temporary& t : written) pointers.push_back(&t);
    // Every file-system sync fails with EIO.
    const testenv::ScopedSystemCallHook failing(testenv::failingEvery(testenv::SystemCall::SyncFileSystem, EIO));
    try {
        files::syncContents(pointers);
        ADD_FAILURE() << "no error";
    } catch (const files::IoError& e) {
        // A file-system sync belongs to no single file, so the error names the folder.
        EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
    }
    ::close(dirFd);
}

}  // namespace
