// The key behind the codes of this user's temporaries: made once, private, in the data folder;
// taken from another process that made it first; refused where anyone else could read or change
// it. A folder shared with others (a book) keeps a key of its own, never the user's, twice: in the
// book and in the data folder, so that losing either copy, the lock file or the user's key strands
// nothing; the records older versions kept in the lock file are moved out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/temporary_key.hpp"
#include "file_system_profile.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::modeOf;

using testenv::SystemCall;

class TemporaryKey : public ::testing::Test {
protected:
    void TearDown() override { files::setTemporaryKeyFolder({}); }
    fs::path keyFile() const { return dataHome / "tessaline" / files::kTemporaryKeyFile; }
    std::string refusal() {
        try {
            files::temporaryKey();
        } catch (const files::IoError& e) {
            return e.what();
        }
        return {};
    }

    testenv::TempDir dir;
    const fs::path dataHome = dir / "data";
    const testenv::ScopedEnv xdg{"XDG_DATA_HOME", dataHome.string()};
};

TEST_F(TemporaryKey, IsMadeOncePrivateInTheDataFolder) {
    EXPECT_EQ(files::existingTemporaryKey(), nullptr) << "none made before it is needed";
    EXPECT_FALSE(fs::exists(dataHome));
    const std::uint64_t code = files::temporaryKey().code("x");
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(modeOf(dataHome / "tessaline"), 0700u);
    EXPECT_EQ(modeOf(dataHome), 0700u);
    EXPECT_EQ(fs::file_size(keyFile()), files::CodeKey::kBytes);
    ASSERT_NE(files::existingTemporaryKey(), nullptr);
    EXPECT_EQ(files::existingTemporaryKey()->code("x"), code);

    // The program names its own data folder: a key of its own there.
    files::setTemporaryKeyFolder(dir / "program");
    EXPECT_NE(files::temporaryKey().code("x"), code);
    EXPECT_TRUE(fs::exists(dir / "program" / files::kTemporaryKeyFile));
    files::setTemporaryKeyFolder({});
    EXPECT_EQ(files::temporaryKey().code("x"), code);
}

// Two processes that need the key at once end with one: the one that gave it its name first.
TEST_F(TemporaryKey, TheKeyAnotherProcessMadeFirstIsTheKey) {
    fs::create_directories(dataHome / "tessaline");
    std::string theirs(files::CodeKey::kBytes, '\x5a');
    const testenv::ScopedSystemCallHook theyComeFirst([&](const SystemCall& call) {
        if ((call.kind == SystemCall::RenameNoReplace || call.kind == SystemCall::Link) && call.to &&
            std::string(call.to) == files::kTemporaryKeyFile && !fs::exists(keyFile())) {
            std::ofstream(keyFile(), std::ios::binary) << theirs;
            fs::permissions(keyFile(), fs::perms(0600));
        }
        return 0;
    });
    std::array<std::byte, files::CodeKey::kBytes> bytes{};
    std::memcpy(bytes.data(), theirs.data(), bytes.size());
    EXPECT_EQ(files::temporaryKey().code("x"), files::CodeKey(bytes).code("x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dataHome / "tessaline"), fs::directory_iterator()), 1)
        << "its own draft is gone";
}

TEST_F(TemporaryKey, IsRefusedWhereAnotherCouldReadOrChangeIt) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"readable by others", [&] { fs::permissions(keyFile(), fs::perms(0644)); }, "another user may read or change"},
        {"a link",
         [&] {
             fs::rename(keyFile(), dir / "elsewhere");
             fs::create_symlink(dir / "elsewhere", keyFile());
         },
         ": a symbolic link"},
        {"cut short", [&] { fs::resize_file(keyFile(), 3); }, "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataHome);
        files::temporaryKey();
        c.make();
        files::setTemporaryKeyFolder({});  // the key is read again
        const std::string said = refusal();
        EXPECT_NE(said.find(keyFile().string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(files::existingTemporaryKey(), nullptr);
    }
    if (::geteuid() == 0) {
        fs::remove_all(dataHome);
        files::temporaryKey();
        ASSERT_EQ(::chown(keyFile().c_str(), 65534, 65534), 0);
        files::setTemporaryKeyFolder({});
        EXPECT_NE(refusal().find("another user may read or change"), std::string::npos) << "another user's file";
    }
}

// A book, its lock file (open, as its holder has it) and the keys its holder reads.
class BookKeys : public TemporaryKey {
protected:
    void SetUp() override {
        fs::create_directory(book);
        bookFd = ::open(book.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(bookFd, 0);
    }
    void TearDown() override {
        ::close(bookFd);
        TemporaryKey::TearDown();
    }
    // The keys of this book, or of the one at `other`, open as `otherFd`.
    files::BookKeys read(int otherFd = -1, const fs::path& other = {}) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        files::BookKeys keys = files::BookKeys::read(otherFd >= 0 ? otherFd : bookFd, otherFd >= 0 ? other : book, fd, ".lock");
        ::close(fd);
        return keys;
    }
    fs::path keyFile() const { return book / files::kBookKeyFile; }
    fs::path dataFolder() const { return dataHome / "tessaline"; }
    // The data folder's records of books' keys.
    std::vector<fs::path> records() const {
        std::vector<fs::path> out;
        if (!fs::exists(dataFolder())) return out;
        for (const auto& e : fs::directory_iterator(dataFolder())) {
            if (e.path().filename().string().starts_with("book-")) out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void removeRecords() const {
        for (const fs::path& record : records()) fs::remove(record);
    }
    static std::string hexOf(const files::CodeKey& key) {
        std::string hex;
        for (const std::byte b : key.secret()) {
            static constexpr char kDigits[] = "0123456789abcdef";
            hex += kDigits[std::to_integer<unsigned>(b) >> 4];
            hex += kDigits[std::to_integer<unsigned>(b) & 15];
        }
        return hex;
    }
    static std::string secretOf(const files::CodeKey& key) {
        return {reinterpret_cast<const char*>(key.secret().data()), key.secret().size()};
    }
    static std::vector<std::uint64_t> codesOf(const std::vector<files::CodeKey>& keys) {
        std::vector<std::uint64_t> codes;
        for (const files::CodeKey& k : keys) codes.push_back(k.code("x"));
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());  // a key may be given twice
        return codes;
    }
    static std::string reasonsOf(const std::vector<files::BookKeys::Notice>& notices) {
        std::string out;
        for (const auto& n : notices) out += n.path.string() + ": " + n.reason + "\n";
        return out;
    }

    const fs::path book = dir / "book";
    const fs::path lockFile = book / ".lock";
    int bookFd = -1;
};

// The book's own key: made at its first use, in two copies written once whole, each durable before
// it is handed out, neither of them the user's key or the lock file; found again in either copy
// when the other, the lock file, or the user's key is lost, and the lost copy made again.
TEST_F(BookKeys, AreKeptInTheBookAndInTheDataFolderAndOneCopyIsEnough) {
    const files::CodeKey users = files::temporaryKey();
    files::BookKeys first = read();
    EXPECT_TRUE(first.keys().empty());
    std::vector<SystemCall::Kind> calls;
    std::optional<files::CodeKey> ownKey;
    {
        const testenv::ScopedSystemCallHook watch([&](const SystemCall& call) {
            calls.push_back(call.kind);
            return 0;
        });
        ownKey = first.ownKey();
    }
    const std::uint64_t own = ownKey->code("x");
    EXPECT_NE(own, users.code("x")) << "a key of the book's own, not the user's";
    EXPECT_TRUE(first.takeNotices().empty());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), SystemCall::Sync), 4)
        << "each copy and its folder made durable before the key is handed out";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), SystemCall::Rename), 0) << "never renamed over anything";
    calls.clear();
    EXPECT_EQ(first.ownKey().code("x"), own);
    EXPECT_EQ(fs::file_size(lockFile), 0u) << "the lock file holds nothing";
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(modeOf(dataFolder()), 0700u);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(modeOf(records()[0]), 0600u);
    EXPECT_EQ(testenv::fileText(records()[0]), "book " + hexOf(*ownKey) + "\n");
    EXPECT_EQ(testenv::fileText(keyFile()), secretOf(*ownKey));
    const auto copies = [&] { return std::pair(testenv::fileText(keyFile()), records()); };
    const auto kept = copies();

    struct Loss {
        const char* name;
        std::function<void()> lose;
    };
    const std::vector<Loss> losses = {
        {"nothing", [] {}},
        {"the lock file", [&] { fs::remove(lockFile); }},
        {"the book's key file", [&] { fs::remove(keyFile()); }},
        {"the data folder's record", [&] { removeRecords(); }},
        {"the user's key", [&] { fs::remove(dataHome / "tessaline" / files::kTemporaryKeyFile); }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        loss.lose();
        files::setTemporaryKeyFolder({});
        files::BookKeys again = read();
        EXPECT_EQ(codesOf(again.keys()), std::vector<std::uint64_t>{own});
        EXPECT_EQ(again.ownKey().code("x"), own);
        EXPECT_EQ(copies(), kept) << "the lost copy is not made again as it was";
        EXPECT_TRUE(again.takeNotices().empty()) << reasonsOf(again.takeNotices());
    }
    calls.clear();
    {
        const testenv::ScopedSystemCallHook watch([&](const SystemCall& call) {
            calls.push_back(call.kind);
            return 0;
        });
        read().ownKey();
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), SystemCall::Write), 0) << "a key kept in both copies is written again";

    fs::remove(keyFile());
    removeRecords();
    EXPECT_NE(read().ownKey().code("x"), own) << "with every copy gone, a new key";
}

// A key proves nothing outside its book: the data folder's records of one book are never tried
// for another, nor a record that another user could have written.
TEST_F(BookKeys, ARecordIsTriedForItsOwnBookAloneAndOnlyWhenPrivate) {
    const std::uint64_t own = read().ownKey().code("x");
    fs::remove(keyFile());
    const fs::path other = dir / "another book";
    fs::create_directory(other);
    const int otherFd = ::open(other.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    files::BookKeys theirs = read(otherFd, other);
    EXPECT_TRUE(theirs.keys().empty()) << "another book's record was tried";
    EXPECT_NE(theirs.ownKey().code("x"), own);
    EXPECT_EQ(records().size(), 2u);
    ::close(otherFd);

    for (const fs::path& record : records()) fs::permissions(record, fs::perms(0644));
    files::BookKeys opened = read();
    EXPECT_TRUE(opened.keys().empty());
    const std::string said = reasonsOf(opened.takeNotices());
    EXPECT_NE(said.find("others may read or change it"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "only this book's record is named:\n" << said;
}

// What older versions recorded in the lock file (the book's key on a "book" line; the user's key
// of the time, in hexadecimal, before that) is tried, moved out (the book's key into both copies,
// the user's keys into the data folder alone), and the lock file emptied once they are durable
// there. A file at the lock's name that holds anything else is left as it is.
TEST_F(BookKeys, WhatAnOlderVersionRecordedInTheLockFileIsMovedOut) {
    const files::CodeKey users = files::temporaryKey();
    files::setTemporaryKeyFolder(dir / "an older data folder");
    const files::CodeKey older = files::temporaryKey();
    files::setTemporaryKeyFolder({});
    fs::remove_all(dir / "an older data folder");
    const files::CodeKey bookKey = [&] {
        files::setTemporaryKeyFolder(dir / "one more");
        const files::CodeKey k = files::temporaryKey();
        files::setTemporaryKeyFolder({});
        return k;
    }();
    const std::string lines = hexOf(older) + "\n" + std::string(64, ' ') + "\nbook " + hexOf(bookKey) + "\n" + hexOf(users) +
                              "\n0123";
    std::ofstream(lockFile) << lines;
    fs::permissions(lockFile, fs::perms(0600));

    files::BookKeys keys = read();
    EXPECT_EQ(codesOf(keys.keys()), codesOf({older, bookKey, users}));
    EXPECT_TRUE(keys.takeNotices().empty()) << reasonsOf(keys.takeNotices());
    EXPECT_EQ(fs::file_size(lockFile), 0u) << "the lock file is not emptied";
    EXPECT_EQ(testenv::fileText(keyFile()), secretOf(bookKey)) << "the book's key is not in its key file";
    EXPECT_EQ(records().size(), 3u);
    for (const auto& e : fs::directory_iterator(book)) {
        const std::string text = testenv::fileText(e.path());
        for (const files::CodeKey* k : {&users, &older}) {
            EXPECT_EQ(text.find(hexOf(*k)), std::string::npos) << e.path();
            EXPECT_EQ(text.find(secretOf(*k)), std::string::npos) << e.path();
        }
    }
    EXPECT_EQ(keys.ownKey().code("x"), bookKey.code("x"));
    fs::remove(keyFile());
    EXPECT_EQ(codesOf(read().keys()), codesOf({older, bookKey, users})) << "the data folder keeps them all";

    // Moved out only once durable elsewhere: a record that cannot be made leaves the lock file whole.
    removeRecords();
    std::ofstream(lockFile) << lines;
    {
        const testenv::ScopedSystemCallHook failing(testenv::failingSyncs(EIO));
        files::BookKeys failed = read();
        EXPECT_EQ(codesOf(failed.keys()), codesOf({older, bookKey, users}));
        const std::string said = reasonsOf(failed.takeNotices());
        EXPECT_NE(said.find(lockFile.string() + ": the keys an older version recorded in it stay there"), std::string::npos)
            << said;
        EXPECT_NE(said.find("Input/output error"), std::string::npos) << said;
    }
    EXPECT_EQ(testenv::fileText(lockFile), lines);

    std::ofstream(lockFile) << "a file of the user's\n" << hexOf(older) << "\n";
    files::BookKeys another = read();
    EXPECT_EQ(codesOf(another.keys()), codesOf({older})) << "its keys are tried all the same";
    EXPECT_EQ(testenv::fileText(lockFile), "a file of the user's\n" + hexOf(older) + "\n");
}

// Where the file system makes no unnamed files, the key file is written under a draft name and
// renamed into place, by a link and then an unlink where renames take no flags. A kill between the
// two leaves the key file a second name, which the next reading of the keys removes. A kill before
// the rename leaves a draft alone, and anything may be put under such a name: no proof of this
// program's, each is left as it is and told.
TEST_F(BookKeys, ASecondNameAKillLeftOfTheKeyFileGoesAndNothingElse) {
    const std::string draftOf = std::string(".") + files::kBookKeyFile + ".";
    std::string draft;
    std::optional<files::CodeKey> own;
    {
        const testenv::FileSystemProfile fuse("fuse");
        // Killed once the key file is linked under its name: the unlink of its draft never runs.
        const testenv::ScopedSystemCallHook killedAfterTheLink([&](const SystemCall& call) {
            if (call.kind == SystemCall::Link && call.to == std::string_view(files::kBookKeyFile)) draft = call.name;
            return call.kind == SystemCall::Unlink && !draft.empty() && call.name == draft ? EIO : 0;
        });
        own = read().ownKey();
    }
    ASSERT_TRUE(draft.starts_with(draftOf)) << "no draft was linked: " << draft;
    ASSERT_TRUE(fs::equivalent(book / draft, keyFile())) << "no kill simulated";

    const fs::path lone = book / (draftOf + "12345");  // as a kill before the rename leaves it
    std::ofstream(lone) << std::string(files::CodeKey::kBytes, 'd');
    const fs::path symlink = book / (draftOf + "678");
    fs::create_symlink(keyFile(), symlink);  // names the key file, but is no second name of it
    const fs::path usersOwn = book / "the key, kept";
    fs::create_hard_link(keyFile(), usersOwn);  // a second name, but no draft's
    const auto toldOfEach = [&](const std::string& said) {
        for (const fs::path& p : {lone, symlink}) {
            EXPECT_NE(said.find(p.string() + ": left as it is: named as a draft of the key file of this address book's "
                                             "temporaries, and not removed as a second name of it"),
                      std::string::npos)
                << said;
        }
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    };
    files::BookKeys again = read();
    EXPECT_FALSE(fs::exists(book / draft)) << "the key file's second name stays";
    EXPECT_EQ(codesOf(again.keys()), std::vector<std::uint64_t>{own->code("x")});
    EXPECT_EQ(testenv::fileText(keyFile()), secretOf(*own));
    toldOfEach(reasonsOf(again.takeNotices()));
    EXPECT_TRUE(fs::exists(lone) && fs::is_symlink(symlink) && fs::equivalent(usersOwn, keyFile())) << "more than it went";

    // With no key file (a kill before the first rename leaves none), a draft is looked for too.
    fs::remove(keyFile());
    fs::remove(usersOwn);
    toldOfEach(reasonsOf(read().takeNotices()));
    EXPECT_TRUE(fs::exists(lone) && fs::is_symlink(symlink));
}

// A folder the key cannot be written in (one on a read-only file system) is named as such, not by
// the name of a draft that was never made there.
TEST_F(BookKeys, AFolderTheKeyCannotBeWrittenInIsNamed) {
    class ReadOnly : public testenv::ScopedSystemCallHook {
    public:
        ReadOnly() : ScopedSystemCallHook([](const SystemCall&) { return 0; }) {}
        int openat(int dirFd, const char* name, int flags, mode_t mode) override {
            if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) return errno = EROFS, -1;
            return ScopedSystemCallHook::openat(dirFd, name, flags, mode);
        }
    };
    struct Case {
        const char* name;
        fs::path folder;
        std::function<void()> write;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"the user's key", dataFolder(), [] { files::temporaryKey(); }, "Could not write the key of this user's temporaries in"},
        {"the book's key", book, [&] { read().ownKey(); }, "Could not keep the key of this address book's temporaries in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        try {
            const ReadOnly readOnly;
            c.write();
        } catch (const files::IoError& e) {
            said = e.what();
        }
        EXPECT_EQ(said, std::string(c.says) + " \"" + c.folder.string() + "\": " + std::strerror(EROFS));
    }
}

// A key file in the book that is not this user's alone (another user's, one others may change, or
// one on a file system that cannot keep a file private, such as FAT) might hold a key made to pass
// for this user's: it is not read, nor is one made there; the data folder's record keeps the key,
// and the notice says why.
TEST_F(BookKeys, AKeyFileOthersCouldWriteIsNotUsed) {
    std::ofstream(keyFile()) << std::string(files::CodeKey::kBytes, 'k');
    fs::permissions(keyFile(), fs::perms(0644));
    files::BookKeys keys = read();
    EXPECT_TRUE(keys.keys().empty());
    const std::uint64_t own = keys.ownKey().code("x");
    EXPECT_EQ(testenv::fileText(keyFile()), std::string(files::CodeKey::kBytes, 'k')) << "the file was written";
    const std::string said = reasonsOf(keys.takeNotices());
    EXPECT_NE(said.find(keyFile().string() + ": the key of this address book's temporaries is not kept in it, as it is "
                                             "another user's, or others may read or change it"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(dataFolder().string()), std::string::npos) << said;
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(read().ownKey().code("x"), own) << "the data folder's record is the book's key";

    if (::geteuid() == 0) {
        fs::permissions(keyFile(), fs::perms(0600));
        ASSERT_EQ(::chown(keyFile().c_str(), 65534, 65534), 0);
        files::BookKeys theirs = read();
        EXPECT_EQ(theirs.ownKey().code("x"), own);
        EXPECT_NE(reasonsOf(theirs.takeNotices()).find("another user's"), std::string::npos);
    }

    // A file system that shows every file open to all: no key file is made there.
    fs::remove(keyFile());
    removeRecords();
    class FixedModes : public files::SystemCalls {
    public:
        explicit FixedModes(fs::path book) : book_(std::move(book)) {}
        int fstat(int fd, struct stat* st) override {
            const int result = files::SystemCalls::fstat(fd, st);
            std::error_code ec;
            const fs::path at = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
            if (result == 0 && at.string().starts_with(book_.string() + "/")) st->st_mode |= 0755;
            return result;
        }

    private:
        fs::path book_;
    } fixedModes(book);
    files::SystemCalls* const real = files::installSystemCalls(&fixedModes);
    files::BookKeys fat = read();
    const std::uint64_t onFat = fat.ownKey().code("x");
    files::installSystemCalls(real);
    EXPECT_FALSE(fs::exists(keyFile()));
    EXPECT_EQ(std::distance(fs::directory_iterator(book), fs::directory_iterator()), 1) << "only the lock file";
    EXPECT_NE(reasonsOf(fat.takeNotices()).find("this folder cannot keep a file private"), std::string::npos);
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(read().ownKey().code("x"), onFat);
}

}  // namespace
