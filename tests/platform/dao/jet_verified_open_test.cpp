// Opening a workspace file that this process has open and verified already: no full check
// again while the file and the password stay the same; the full check (and 3031 for a wrong
// password) as soon as either may have changed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "shared_file.hpp"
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
    static int64_t fullChecks() { return dao::SharedFile::fullChecks(); }
    std::string firstName(dao::Database& on) {
        auto rs = on.OpenRecordset("SELECT FirstName FROM Contacts");
        return rs->get_Eof() ? "" : rs->get_Collect(vb::Variant(int32_t{0})).toString();
    }
};

TEST_F(VerifiedOpen, OpeningAgainLooksNothingUp) {
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    const int64_t before = fullChecks();
    for (int i = 0; i < 20; ++i) {
        auto other = reopen();
        other->Execute("INSERT INTO Contacts (LastName) VALUES('Lee')");
        EXPECT_EQ(firstName(*other), "Ann");
        other->Close();
    }
    EXPECT_EQ(fullChecks(), before);
}

TEST_F(VerifiedOpen, AWrongPasswordFailsEveryTimeAndLeavesTheRightOneAlone) {
    for (const char* wrong : {"secret#pass12", "", "Secret#Pass12 "}) {
        const int64_t before = fullChecks();
        expectVbError(3031, [&] { open(wrong); }, "DAO.Workspace", "Not a valid password.");
        expectVbError(3031, [&] { open(wrong); }, "DAO.Workspace", "Not a valid password.");
        EXPECT_EQ(fullChecks(), before + 2) << wrong;
    }
    const int64_t before = fullChecks();
    EXPECT_NO_THROW(open(kPassword));
    EXPECT_EQ(fullChecks(), before);
}

TEST_F(VerifiedOpen, AnotherPathTextChecksOnceThenSharesTheHandle) {
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    const std::string other = (dir / "." / "myContacts.wks").string();
    const int64_t before = fullChecks();
    auto viaOther = dao::engine().OpenDatabase(other, false, false, connectString());
    EXPECT_EQ(firstName(*viaOther), "Ann");
    dao::engine().OpenDatabase(other, false, false, connectString());
    EXPECT_EQ(fullChecks(), before + 1);
}

TEST_F(VerifiedOpen, ANewPasswordSetHereEndsTheOldOne) {
    db->NewPassword(kPassword, kOther);
    expectVbError(3031, [&] { open(kPassword); });
    EXPECT_NO_THROW(open(kOther));
    const int64_t before = fullChecks();
    EXPECT_NO_THROW(open(kOther));
    EXPECT_EQ(fullChecks(), before);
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

TEST_P(ChangedFile, IsCheckedInFull) {
    db->Close();
    toRollbackJournal(path);
    db = reopen();  // verified by `path`
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Old')");
    const std::string spare = (dir / "spare.wks").string();
    GetParam().apply(path, spare);
    const int64_t before = fullChecks();
    if (std::string(GetParam().password) != kPassword) expectVbError(3031, [&] { open(kPassword); });
    auto after = open(GetParam().password);
    EXPECT_EQ(firstName(*after), GetParam().seen);
    EXPECT_GT(fullChecks(), before);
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
