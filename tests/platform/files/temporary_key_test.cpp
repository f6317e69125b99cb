// The key behind the codes of this user's temporaries: made once, private, in the data folder;
// taken from another process that made it first; refused where anyone else could read or change
// it. A folder shared with others keeps a key of its own, as privately, which proves its
// temporaries however the data folder changes, and never the user's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/temporary_key.hpp"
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

// A shared folder's own key: made once, a line of its own, durable before ownKey() returns; read
// back with the keys an older version recorded (the user's own: blanked out of the file, as the
// key file proves what it named); a line a crash cut short passed over; carried into a new lock
// file whole; and nothing read from or written to a file that is not a private file of this user's.
TEST_F(TemporaryKey, AFolderKeepsAKeyOfItsOwnAndNeverTheUsers) {
    const fs::path book = dir / "book";
    fs::create_directory(book);
    const fs::path lockFile = book / ".lock";
    const int bookFd = ::open(book.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(bookFd, 0);
    const auto opened = [&](const fs::path& file) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        return fd;
    };
    const auto hexOf = [](const files::CodeKey& key) {
        std::string hex;
        for (const std::byte b : key.secret()) {
            static constexpr char kDigits[] = "0123456789abcdef";
            hex += kDigits[std::to_integer<unsigned>(b) >> 4];
            hex += kDigits[std::to_integer<unsigned>(b) & 15];
        }
        return hex;
    };
    const auto fileText = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const files::CodeKey users = files::temporaryKey();
    std::uint64_t own = 0;
    {
        const int fd = opened(lockFile);
        files::KeyRecords records = files::KeyRecords::read(fd, bookFd, lockFile);
        EXPECT_TRUE(records.keys().empty());
        EXPECT_EQ(records.refused(), "");
        std::vector<SystemCall::Kind> calls;
        const testenv::ScopedSystemCallHook watch([&](const SystemCall& call) {
            calls.push_back(call.kind);
            return 0;
        });
        const files::CodeKey* key = records.ownKey();
        ASSERT_NE(key, nullptr);
        own = key->code("x");
        EXPECT_NE(own, users.code("x")) << "a key of the folder's own, not the user's";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), SystemCall::Write), 1) << "one line";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), SystemCall::Sync), 2) << "made durable with the file's entry";
        calls.clear();
        EXPECT_EQ(records.ownKey(), key);
        EXPECT_TRUE(calls.empty()) << "made once";
        ::close(fd);
    }
    EXPECT_EQ(modeOf(lockFile), 0600u);
    EXPECT_EQ(fileText(lockFile).find(hexOf(users)), std::string::npos) << "the user's key is never written";

    // What an older version recorded: the user's key then (it is now too), and a key since
    // replaced; a line a crash cut short, and one of no record.
    files::setTemporaryKeyFolder(dir / "an older data folder");
    const files::CodeKey older = files::temporaryKey();
    files::setTemporaryKeyFolder({});
    std::ofstream(lockFile, std::ios::app) << hexOf(users) << "\n" << hexOf(older) << "\nnot a record\n0123";
    {
        const int fd = opened(lockFile);
        files::KeyRecords records = files::KeyRecords::read(fd, bookFd, lockFile);
        ASSERT_EQ(records.keys().size(), 2u);
        EXPECT_EQ(records.keys()[0].code("x"), own);
        EXPECT_EQ(records.keys()[1].code("x"), older.code("x")) << "a key the user's key file no longer holds is still tried";
        ASSERT_NE(records.ownKey(), nullptr);
        EXPECT_EQ(records.ownKey()->code("x"), own);
        EXPECT_EQ(fileText(lockFile).find(hexOf(users)), std::string::npos) << "blanked out of the folder";

        // Carried whole into a new lock file, the older key and the folder's own alike.
        const fs::path next = book / ".lock.new";
        const int nextFd = opened(next);
        records.recordIn(nextFd);
        ::close(nextFd);
        const int again = opened(next);
        files::KeyRecords moved = files::KeyRecords::read(again, bookFd, next);
        ASSERT_EQ(moved.keys().size(), 2u);
        EXPECT_EQ(moved.ownKey()->code("x"), own);
        EXPECT_EQ(moved.keys()[1].code("x"), older.code("x"));
        ::close(again);
        ::close(fd);
    }

    // Another user's file, or one others may change, might hold a key made to pass for this
    // user's: nothing is read from it, and no key is made in it.
    const auto refused = [&](const char* says) {
        const std::uintmax_t size = fs::file_size(lockFile);
        const int fd = opened(lockFile);
        files::KeyRecords records = files::KeyRecords::read(fd, bookFd, lockFile);
        EXPECT_TRUE(records.keys().empty());
        EXPECT_NE(records.refused().find(says), std::string::npos) << records.refused();
        EXPECT_EQ(records.ownKey(), nullptr);
        EXPECT_EQ(fs::file_size(lockFile), size);
        ::close(fd);
    };
    fs::permissions(lockFile, fs::perms(0660));
    refused("others may read or change it");
    fs::permissions(lockFile, fs::perms(0600));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(lockFile.c_str(), 65534, 65534), 0);
        refused("another user's");
    }
    ::close(bookFd);
}

// A file system that cannot keep a file private (FAT, a share mounted with fixed modes) shows a
// file of 0600 as open to others: no key is made there.
TEST_F(TemporaryKey, IsNotRecordedWhereItCannotBeKeptPrivate) {
    const fs::path book = dir / "book";
    fs::create_directory(book);
    const int bookFd = ::open(book.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = ::open((book / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(bookFd, 0);
    ASSERT_GE(fd, 0);
    class FixedModes : public files::SystemCalls {
    public:
        int fstat(int fd, struct stat* st) override {
            const int result = files::SystemCalls::fstat(fd, st);
            if (result == 0) st->st_mode |= 0755;
            return result;
        }
    } fixedModes;
    files::SystemCalls* const real = files::installSystemCalls(&fixedModes);
    files::KeyRecords records = files::KeyRecords::read(fd, bookFd, book / ".lock");
    files::installSystemCalls(real);
    EXPECT_FALSE(records.refused().empty());
    EXPECT_EQ(records.ownKey(), nullptr);
    EXPECT_EQ(fs::file_size(book / ".lock"), 0u);
    ::close(fd);
    ::close(bookFd);
}

}  // namespace
