// The address book on a real FUSE mount (bindfs over a folder of the test's own): leases as the
// kernel grants them, no unnamed files, no exchange of names. The file-system profile "fuse"
// stands in for what such a mount gives, call for call; and a first transfer, a re-run that
// changes contacts and an unchanged re-run each complete, storing every change, with one contact
// per card and no temporary left. Each skips, saying why, where the machine allows no FUSE mount.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>

#include "file_system_profile.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_key.hpp"
#include "fuse_mount.hpp"
#include "state/globals.hpp"
#include "transfer_fixture.hpp"

namespace fs = std::filesystem;

namespace transfertest {
namespace {

// What a file system answers to the calls the store asks of it beyond reads and writes; each
// error 0 where the call succeeds.
struct Answers {
    long type = 0;
    int unnamedFile = 0;
    int exchange = 0;
    int noReplace = 0;
    int readLease = 0;
    int readLeaseWhileWritten = 0;  // another descriptor holds the file open for writing
    bool operator==(const Answers&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answers& a) {
    return out << "{f_type " << std::hex << a.type << std::dec << ", O_TMPFILE " << a.unnamedFile
               << ", RENAME_EXCHANGE " << a.exchange << ", RENAME_NOREPLACE " << a.noReplace << ", F_SETLEASE "
               << a.readLease << ", F_SETLEASE while written " << a.readLeaseWhileWritten << "}";
}

int errnoOf(int rc) { return rc < 0 ? errno : 0; }

// The answers of `calls` in `folder` (empty), through the files layer's seam.
Answers answersOf(files::SystemCalls& calls, const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(dir, 0) << folder;
    for (const char* name : {"a", "b"}) std::ofstream(folder / name) << name;
    Answers out;
    struct statfs kind {};
    EXPECT_EQ(calls.fstatfs(dir, &kind), 0);
    out.type = static_cast<long>(kind.f_type);
    const int unnamed = calls.openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    out.unnamedFile = errnoOf(unnamed);
    if (unnamed >= 0) ::close(unnamed);
    out.exchange = errnoOf(calls.renameat2(dir, "a", dir, "b", RENAME_EXCHANGE));
    out.noReplace = errnoOf(calls.renameat2(dir, "a", dir, "c", RENAME_NOREPLACE));
    if (out.noReplace == 0) ::renameat(dir, "c", dir, "a");
    const auto lease = [&](bool whileWritten) {
        const int reader = ::openat(dir, "a", O_RDONLY | O_CLOEXEC);
        const int writer = whileWritten ? ::openat(dir, "a", O_WRONLY | O_CLOEXEC) : -1;
        const int error = errnoOf(calls.fcntl(reader, F_SETLEASE, F_RDLCK));
        if (error == 0) calls.fcntl(reader, F_SETLEASE, F_UNLCK);
        if (writer >= 0) ::close(writer);
        ::close(reader);
        return error;
    };
    out.readLease = lease(false);
    out.readLeaseWhileWritten = lease(true);
    ::close(dir);
    return out;
}

TEST(RealFuseMount, TheFuseProfileAnswersAsItDoes) {
    const testenv::TempDir dir;
    std::string whyNot;
    const std::unique_ptr<testenv::FuseMount> mount = testenv::FuseMount::bind(dir / "source", dir / "mounted", whyNot);
    if (!mount) GTEST_SKIP() << "no FUSE mount here: " << whyNot;
    files::SystemCalls theSystems;
    const Answers real = answersOf(theSystems, mount->mountPoint());
    fs::create_directories(dir / "local");
    testenv::FileSystemProfile fuse("fuse");
    EXPECT_EQ(answersOf(fuse, dir / "local"), real);
    EXPECT_EQ(real.readLeaseWhileWritten, EAGAIN) << "leases on this mount see no writer: the test shows nothing";
}

constexpr int kCardsOnTheMount = 50;

struct ContactFile {
    ino_t inode;
    std::int64_t modified;
    std::string text;
    bool operator==(const ContactFile&) const = default;
};

class TransferOnARealFuseMount : public TransferTest {
protected:
    // The book's folder is the mount; what it shows is kept in a folder beside it, as on a server.
    void SetUp() override {
        TransferTest::SetUp();
        std::string whyNot;
        mount_ = testenv::FuseMount::bind(server_, contactsDir, whyNot);
        if (!mount_) GTEST_SKIP() << "no FUSE mount here: " << whyNot;
    }

    // Every file of the book on the server by name: with `hiddenToo`, the lock and any temporary.
    std::map<std::string, ContactFile> filesOnTheServer(bool hiddenToo = false) const {
        std::map<std::string, ContactFile> out;
        for (const auto& e : fs::recursive_directory_iterator(server_)) {
            if (!e.is_regular_file() || (!hiddenToo && e.path().filename().string().front() == '.')) continue;
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            const std::int64_t modified = st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec;
            out[fs::relative(e.path(), server_).string()] = {st.st_ino, modified, testenv::fileText(e.path())};
        }
        return out;
    }

    // After a transfer: it completed; each card has one contact, holding the notes `expected` gives
    // by the card's record ID; one file per UID; nothing hidden but the book's lock.
    void expectEveryCardStoredOnce(const std::map<std::string, std::string>& expected) {
        EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
        std::map<std::string, int> contactsOf;
        const std::regex card("Card ([0-9]+): [a-z]+");
        for (const Dispatch& item : items(contactsFolder())) {
            const std::string body = prop(item, "Body");
            std::smatch m;
            if (!std::regex_search(body, m, card)) {
                ADD_FAILURE() << "a contact of no card: " << body;
                continue;
            }
            ++contactsOf[m[1]];
            EXPECT_EQ(m[0].str(), expected.at(m[1])) << "the card's change was not stored";
        }
        for (const auto& [id, notes] : expected) EXPECT_EQ(contactsOf[id], 1) << "contacts of card " << id;
        std::set<std::string> uids;
        for (const auto& [name, file] : filesOnTheServer(true)) {
            if (fs::path(name).filename().string().front() == '.') {
                EXPECT_TRUE(name == ".tessaline-transfer.lock" || name == files::kBookKeyFile) << name << ": a hidden file left in the book";
                continue;
            }
            const std::size_t at = file.text.find("\r\nUID:");
            ASSERT_NE(at, std::string::npos) << name;
            EXPECT_TRUE(uids.insert(file.text.substr(at, file.text.find("\r\n", at + 2) - at)).second)
                << name << ": a twin, its UID in another file too";
        }
        EXPECT_EQ(uids.size(), expected.size());
    }

    // The notes of every card, set to "Card <id>: <word>", as the next transfer expects them.
    std::map<std::string, std::string> setNotes(const std::string& word, const std::string& where = "1") {
        sourceSql("UPDATE Cards SET Notes = 'Card ' || CardRecordID || ': " + word + "' WHERE " + where);
        std::map<std::string, std::string> out;
        for (const auto& row : sourceRows("SELECT CardRecordID, Notes FROM Cards")) out[row[0]] = row[1];
        return out;
    }

    const fs::path server_ = dir / "contacts-on-the-server";
    std::unique_ptr<testenv::FuseMount> mount_;
};

TEST_F(TransferOnARealFuseMount, EveryChangeIsStoredWithNoTwinAndNoTemporaryLeft) {
    makeCompanyFile(kCardsOnTheMount);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    std::map<std::string, std::string> notes = setNotes("first");
    connect();
    runTransfer();
    {
        SCOPED_TRACE("the first transfer");
        expectEveryCardStoredOnce(notes);
    }

    notes = setNotes("changed", "CardRecordID % 2 = 0");
    connect();
    runTransfer();
    {
        SCOPED_TRACE("a re-run that changes every other card");
        expectEveryCardStoredOnce(notes);
    }

    const auto before = filesOnTheServer();
    connect();
    runTransfer();
    {
        SCOPED_TRACE("an unchanged re-run");
        expectEveryCardStoredOnce(notes);
        EXPECT_EQ(filesOnTheServer(), before) << "a file got a new inode, time or content";
    }
}

}  // namespace
}  // namespace transfertest
