// Opening and creating workspace files: the password gate, refusals of missing, foreign and
// existing files, read-only use, transactions across files and the statement observer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jet_workspace.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using testenv::expectVbError;

// number is the error expected from OpenDatabase; zero means the open must succeed.
struct GateCase {
    const char* name;
    const char* connect;
    int32_t number;  // 0: opens
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

// The fixture's path is a workspace protected with kPassword.
class PasswordGate : public WorkspaceTest, public ::testing::WithParamInterface<GateCase> {};

// The password a connect string gives: the value of its first part whose key, blanks around
// it aside, is "pwd" in any letter case; "" when no part has that key.
TEST(ConnectString, GivesThePasswordOfTheFirstPwdPart) {
    // The cases show the rules. The first pwd part wins, even when its value is empty. Spaces
    // around the key are dropped, but a tab is not, and the value keeps its blanks and any later
    // '='. Keys that only resemble pwd, or contain non-ASCII bytes, do not match. A part with no
    // '=' gives nothing.
    const struct {
        const char* connect;
        const char* password;
    } cases[] = {
        {"MS Access;pwd=Secret#Pass12", "Secret#Pass12"},
        {";PWD=a=b; c", "a=b"},
        {"  Pwd  = spaced ;x=1", " spaced "},
        {"pWd=first;pwd=second", "first"},
        {"pwd=;pwd=second", ""},
        {"pwdx=1;xpwd=2;p wd=3;\tpwd=4", ""},
        {"pw=1;pwdd=2;PWD=3", "3"},
        {"pwd", ""},
        {"", ""},
        {"MS Access", ""},
        {"p\xC3\xA9" "d=1;\xEF\xBD\x90wd=2;\xFFpwd=3;pwd\xFF=4", ""},
        {"\xC3\xA9=1;pwd=\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(dao::passwordFromConnect(c.connect), c.password) << c.connect;
}

// A refusal must carry number 3031, its description and source. The password must not appear in
// what(). The cases show that the check is case-sensitive and that an empty or absent password is
// refused.
TEST_P(PasswordGate, OpensOnlyWithTheRightPassword) {
    const GateCase c = GetParam();
    if (c.number == 0) {
        auto other = dao::engine().OpenDatabase(path, false, false, c.connect);
        EXPECT_EQ(other->Name(), path);
        return;
    }
    try {
        dao::engine().OpenDatabase(path, false, false, c.connect);
        ADD_FAILURE() << "opened with " << c.connect;
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3031);
        EXPECT_EQ(e.description(), "Not a valid password.");
        EXPECT_EQ(e.source(), "DAO.Workspace");
        EXPECT_EQ(std::string(e.what()).find(kPassword), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Connects, PasswordGate,
                         ::testing::Values(GateCase{"RightPassword", "MS Access;pwd=Secret#Pass12", 0},
                                           GateCase{"PasswordKeyAlone", ";PWD=Secret#Pass12", 0},
                                           GateCase{"LetterCaseDiffers", "MS Access;pwd=secret#pass12", 3031},
                                           GateCase{"OneCharacterShort", "MS Access;pwd=Secret#Pass1", 3031},
                                           GateCase{"EmptyPassword", "MS Access;pwd=", 3031},
                                           GateCase{"NoConnectString", "", 3031}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

// A wrong old password is refused with source DAO.Database. After the change, the old connect
// string fails and the new one opens.
TEST_F(WorkspaceTest, NewPasswordNeedsTheOldOneAndReplacesIt) {
    expectVbError(3031, [&] { db->NewPassword("wrong", "Other"); }, "DAO.Database", "Not a valid password.");
    db->NewPassword(kPassword, "Other");
    db->Close();
    expectVbError(3031, [&] { dao::engine().OpenDatabase(path, false, false, connectString()); });
    EXPECT_NO_THROW(dao::engine().OpenDatabase(path, false, false, connectString("Other")));
}

// The handle is closed and released before the raw bytes are scanned for the password.
TEST_F(WorkspaceTest, ThePasswordIsNotStoredInTheFile) {
    db->Close();
    db.reset();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
}

// A file created without a password opens with an empty connect string or with any password.
TEST(JetOpen, FileWithoutPasswordOpensWithAnyConnect) {
    testenv::TempDir dir;
    const std::string path = (dir / "open.wks").string();
    dao::engine().CreateDatabase(path, kLocale)->Close();
    EXPECT_NO_THROW(dao::engine().OpenDatabase(path, false, false, ""));
    EXPECT_NO_THROW(dao::engine().OpenDatabase(path, false, false, connectString("anything")));
}

// The file is filled with text beforehand, and afterwards its first line must still read the same.
TEST(JetOpen, CreateRefusesAnExistingFileAndLeavesItAlone) {
    testenv::TempDir dir;
    const std::string path = (dir / "taken.wks").string();
    std::ofstream(path) << "keep me";
    expectVbError(3204, [&] { dao::engine().CreateDatabase(path, kLocale); }, "DAO.Workspace", "Database already exists.");
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

// Three files are refused: a missing one, plain text, and a valid SQLite file lacking the
// workspace's tables. The last two both give 3343, so being an SQLite file is not enough.
TEST(JetOpen, RefusesMissingAndForeignFiles) {
    testenv::TempDir dir;
    const std::string missing = (dir / "missing.wks").string();
    expectVbError(3024, [&] { dao::engine().OpenDatabase(missing, false, false, ""); }, "DAO.Workspace",
                  "Could not find file '" + missing + "'.");

    const std::string text = (dir / "text.wks").string();
    std::ofstream(text) << "not a database at all, just some text that is long enough to look like a header";
    expectVbError(3343, [&] { dao::engine().OpenDatabase(text, false, false, ""); }, "DAO.Workspace",
                  "Unrecognized database format '" + text + "'.");

    const std::string plain = (dir / "plain.db").string();
    sqlite3* raw = nullptr;
    sqlite3_open(plain.c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    expectVbError(3343, [&] { dao::engine().OpenDatabase(plain, false, false, ""); });
}

TEST_F(WorkspaceTest, ReadOnlyDatabaseRefusesWrites) {
    // The third argument opens the file read-only. Writes are refused with 3027, while reads still
    // work and find no rows.
    auto readOnly = dao::engine().OpenDatabase(path, false, true, connectString());
    expectVbError(3027, [&] { readOnly->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')"); }, "DAO.Database",
                  "Cannot update.  Database or object is read-only.");
    EXPECT_EQ(readOnly->OpenRecordset("SELECT * FROM Contacts")->get_RecordCount(), 0);
}

// One BeginTrans covers both open files. Rollback empties both, while a commit keeps the row. A
// second CommitTrans with no transaction open is refused with 3034.
TEST_F(WorkspaceTest, TransactionsSpanEveryDatabaseOfTheWorkspace) {
    testenv::TempDir otherDir;
    const std::string otherPath = (otherDir / "other.wks").string();
    buildWorkspace(otherPath);
    auto other = dao::engine().OpenDatabase(otherPath, false, false, connectString());
    auto ws = dao::engine().Workspaces(0);

    ws->BeginTrans();
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    other->Execute("INSERT INTO Contacts (FirstName) VALUES('Bob')");
    auto late = reopen();  // opened inside the transaction: sees its own handle's work
    EXPECT_EQ(late->OpenRecordset("SELECT * FROM Contacts")->get_RecordCount(), 1);
    ws->Rollback();
    EXPECT_TRUE(db->OpenRecordset("SELECT * FROM Contacts")->get_Eof());
    EXPECT_TRUE(other->OpenRecordset("SELECT * FROM Contacts")->get_Eof());

    ws->BeginTrans();
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Cat')");
    ws->CommitTrans(0);
    EXPECT_EQ(scalar("SELECT FirstName FROM Contacts").toString(), "Cat");
    expectVbError(3034, [&] { ws->CommitTrans(0); });
}

TEST_F(WorkspaceTest, ObserverSeesEveryStatementAsSent) {
    std::vector<std::string> seen;
    // The observer gets each text exactly as passed, inner blanks kept, including a statement that
    // fails. Setting an empty function stops the recording, so the last DELETE is not seen.
    dao::setStatementObserver([&](const std::string& s) { seen.push_back(s); });
    db->Execute("INSERT INTO Contacts (  FirstName) VALUES(  'Ann')");
    db->OpenRecordset("SELECT MAX(ContactID) FROM Contacts");
    EXPECT_THROW(db->Execute("DELETE FROM Nowhere"), vb::Error);
    dao::setStatementObserver({});
    db->Execute("DELETE FROM Contacts");
    EXPECT_EQ(seen, (std::vector<std::string>{"INSERT INTO Contacts (  FirstName) VALUES(  'Ann')",
                                              "SELECT MAX(ContactID) FROM Contacts", "DELETE FROM Nowhere"}));
}

// The old handle keeps writing to the removed file, while the fresh handle sees only its own row.
// Reopened after both close, the path shows just "New". MoveLast comes first so RecordCount counts
// every row.
TEST_F(WorkspaceTest, RebuildingAtTheSamePathLeavesAnOpenOldFileApart) {
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Old')");
    std::filesystem::remove(path);
    buildWorkspace(path);
    auto fresh = reopen();
    fresh->Execute("INSERT INTO Contacts (FirstName) VALUES('New')");
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Older')");
    EXPECT_EQ(fresh->OpenRecordset("SELECT FirstName FROM Contacts")->get_Collect(vb::Variant(int32_t{0})).toString(), "New");
    fresh->Close();
    db->Close();
    db = reopen();
    auto rs = db->OpenRecordset("SELECT FirstName FROM Contacts");
    rs->MoveLast();
    EXPECT_EQ(rs->get_RecordCount(), 1);
    EXPECT_EQ(rs->get_Collect(vb::Variant(int32_t{0})).toString(), "New");
}

// After Close any use is refused with 3420, but a second Close does not throw.
TEST_F(WorkspaceTest, ClosedDatabaseRefusesUse) {
    db->Close();
    expectVbError(3420, [&] { db->Execute("DELETE FROM Contacts"); });
    EXPECT_NO_THROW(db->Close());
}

}  // namespace
}  // namespace daotest
