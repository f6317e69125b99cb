// Opening a workspace file that this process has open and verified already: the password it
// verified opens it again, any other fails with 3031 every time, and whatever happens to the
// file (replaced, made anew, its password changed here or by another connection, its own
// writes) is seen by the next open.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using testenv::expectVbError;

constexpr const char* kOther = "Other#Pass345";

class VerifiedOpen : public WorkspaceTest {
protected:
    std::shared_ptr<dao::Database> open(const std::string& password) {
        return dao::engine().OpenDatabase(path, false, false, connectString(password));
    }
    std::string firstName(dao::Database& on) {
        auto rs = on.OpenRecordset("SELECT FirstName FROM Contacts");
        return rs->get_Eof() ? "" : rs->get_Collect(vb::Variant(int32_t{0})).toString();
    }
};

// Runs `sql` on the file through a connection of its own, as another process would.
void runElsewhere(const std::string& path, const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

TEST_F(VerifiedOpen, AWrongPasswordFailsEveryTimeAndLeavesTheRightOneAlone) {
    for (const char* wrong : {"secret#pass12", "", "Secret#Pass12 "}) {
        expectVbError(3031, [&] { open(wrong); }, "DAO.Workspace", "Not a valid password.");
        expectVbError(3031, [&] { open(wrong); }, "DAO.Workspace", "Not a valid password.");
        EXPECT_NO_THROW(open(kPassword)) << wrong;
    }
}

// The file's own writes reach it at checkpoints and move its stamp: the password verified
// still opens it, and a wrong one still does not.
TEST_F(VerifiedOpen, TheFilesOwnWritesNeitherLockOutNorLetIn) {
    for (int i = 0; i < 3; ++i) {
        db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
        runElsewhere(path, "PRAGMA wal_checkpoint(TRUNCATE)");
        EXPECT_NO_THROW(open(kPassword));
        expectVbError(3031, [&] { open(kOther); });
    }
}

TEST_F(VerifiedOpen, AnotherPathToTheFileSharesItsHandle) {
    const std::string other = (dir / "." / "myContacts.wks").string();
    auto ws = dao::engine().Workspaces(0);
    ws->BeginTrans();
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    // Not yet committed: only the same handle sees it.
    auto viaOther = dao::engine().OpenDatabase(other, false, false, connectString());
    EXPECT_EQ(firstName(*viaOther), "Ann");
    ws->Rollback();
    expectVbError(3031, [&] { dao::engine().OpenDatabase(other, false, false, connectString(kOther)); });
}

TEST_F(VerifiedOpen, ANewPasswordSetHereEndsTheOldOne) {
    db->NewPassword(kPassword, kOther);
    expectVbError(3031, [&] { open(kPassword); });
    EXPECT_NO_THROW(open(kOther));
    EXPECT_NO_THROW(open(kOther));
}

// Another connection (another process) sets a new password in the file while this process
// holds it open and verified.
TEST_F(VerifiedOpen, APasswordChangedInTheFileElsewhereIsSeen) {
    EXPECT_NO_THROW(open(kPassword));
    std::string otherHash;
    {
        testenv::TempDir scratch;
        const std::string spare = (scratch / "spare.wks").string();
        buildWorkspace(spare);
        auto spareDb = dao::engine().OpenDatabase(spare, false, false, connectString());
        spareDb->NewPassword(kPassword, kOther);
        spareDb->Close();
        sqlite3* raw = nullptr;
        sqlite3_open(spare.c_str(), &raw);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(raw, "SELECT value FROM MSysTessalineDb WHERE key = 'password'", -1, &read, nullptr);
        if (sqlite3_step(read) == SQLITE_ROW) otherHash = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
        sqlite3_finalize(read);
        sqlite3_close(raw);
    }
    ASSERT_FALSE(otherHash.empty());
    runElsewhere(path, "UPDATE MSysTessalineDb SET value = '" + otherHash + "' WHERE key = 'password'; "
                       "PRAGMA wal_checkpoint(TRUNCATE)");
    expectVbError(3031, [&] { open(kPassword); });
    EXPECT_NO_THROW(open(kOther));
}

// Puts the closed file at `at` into rollback-journal mode. A file put in place of one still
// open here must not find that file's write-ahead log beside it (the engine would read it as
// its own), so the files these tests swap keep a rollback journal.
void toRollbackJournal(const std::string& at) {
    sqlite3* raw = nullptr;
    sqlite3_open(at.c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// Makes a closed workspace at `at` with the password kOther and one contact named `name`.
void buildOtherWorkspace(const std::string& at, const std::string& name) {
    buildWorkspace(at);
    auto other = dao::engine().OpenDatabase(at, false, false, connectString());
    other->NewPassword(kPassword, kOther);
    other->Execute("INSERT INTO Contacts (FirstName) VALUES('" + name + "')");
    other->Close();
    toRollbackJournal(at);
}

struct Change {
    const char* name;
    std::function<void(const std::string& path, const std::string& spare)> apply;
    const char* password;  // the password the path then takes
    const char* seen;      // the first contact read through it
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class ChangedFile : public VerifiedOpen, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedFile, IsSeenByTheNextOpen) {
    db->Close();
    toRollbackJournal(path);
    db = reopen();  // verified by `path`
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Old')");
    const std::string spare = (dir / "spare.wks").string();
    GetParam().apply(path, spare);
    if (std::string(GetParam().password) != kPassword) expectVbError(3031, [&] { open(kPassword); });
    auto after = open(GetParam().password);
    EXPECT_EQ(firstName(*after), GetParam().seen);
    EXPECT_EQ(firstName(*db), "Old");  // the old handle still serves its own file
}

INSTANTIATE_TEST_SUITE_P(
    Workspace, ChangedFile,
    ::testing::Values(
        Change{"ReplacedByRename",
               [](const std::string& path, const std::string& spare) {
                   buildOtherWorkspace(spare, "Renamed");
                   std::filesystem::rename(spare, path);
               },
               kOther, "Renamed"},
        Change{"DeletedAndCopiedIn",
               [](const std::string& path, const std::string& spare) {
                   buildOtherWorkspace(spare, "Copied");
                   std::filesystem::remove(path);
                   std::filesystem::copy_file(spare, path);
               },
               kOther, "Copied"},
        Change{"DeletedAndMadeAnew",
               [](const std::string& path, const std::string&) {
                   std::filesystem::remove(path);
                   buildWorkspace(path);
               },
               kPassword, ""},
        Change{"AttributesChanged", [](const std::string& path, const std::string&) { ::chmod(path.c_str(), 0600); },
               kPassword, "Old"}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace daotest
