// Statement batches: what another connection to the file sees committed, and when. Every
// check of "committed" reads the file through a connection of its own, which sees only what
// the batch has committed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using testenv::expectVbError;
using Names = std::vector<std::string>;

// Orders by bytes, the shorter first on an equal prefix: "ab" against "abc" compares 0 over two
// bytes and returns 2 - 3 = -1.
int binaryCompare(void*, int n1, const void* a, int n2, const void* b) {
    const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n1, n2)));
    return c ? c : n1 - n2;
}

// The first names committed to Contacts, in key order, as another connection reads them.
Names committedNames(const std::string& path) {
    // A plain SQLite connection outside dao sees only what has been committed; it is closed before
    // returning, also when the open fails.
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("cannot open " + path);
    }
    // Registers a collation named JETTEXT so this plain connection has one of that name should the
    // file's schema use it.
    sqlite3_create_collation(raw, "JETTEXT", SQLITE_UTF8, nullptr, binaryCompare);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT FirstName FROM Contacts ORDER BY ContactID", -1, &stmt, nullptr);
    Names names;
    while (sqlite3_step(stmt) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return names;
}

class BatchTest : public WorkspaceTest {
protected:
    // Inserts through the fixture's database unless another one is given.
    void insert(const std::string& name, dao::Database* into = nullptr) {
        (into ? into : db.get())->Execute("INSERT INTO Contacts (FirstName) VALUES('" + name + "')");
    }
    // Reads through the dao connection, which also sees statements the batch still holds
    // uncommitted.
    Names visibleNames() {
        auto rs = db->OpenRecordset("SELECT FirstName FROM Contacts ORDER BY ContactID");
        Names names;
        for (; !rs->get_Eof(); rs->MoveNext()) names.push_back(rs->get_Collect(vb::Variant(int32_t{0})).toString());
        return names;
    }
    Names committed() { return committedNames(path); }
};

TEST_F(BatchTest, HoldsStatementsUntilTheScopeEndsAndQueriesSeeThem) {
    {
        // Until the scope ends, both inserts are visible to db but not to a connection of its own.
        dao::StatementBatch batch(path);
        insert("Ann");
        insert("Bob");
        EXPECT_EQ(visibleNames(), (Names{"Ann", "Bob"}));
        EXPECT_EQ(committed(), Names{});
    }
    EXPECT_EQ(committed(), (Names{"Ann", "Bob"}));
    insert("Cat");  // no batch: committed as it runs
    EXPECT_EQ(committed(), (Names{"Ann", "Bob", "Cat"}));
}

TEST_F(BatchTest, CommitsOnAnExceptionWayOut) {
    try {
        dao::StatementBatch batch(path);
        insert("Ann");
        // The 51-character name is refused with 3163; unwinding destroys the batch, which commits
        // the Ann already run.
        db->Execute("INSERT INTO Contacts (FirstName) VALUES('" + std::string(51, 'x') + "')");
        ADD_FAILURE() << "not refused";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3163);
    }
    EXPECT_EQ(committed(), Names{"Ann"});
}

TEST_F(BatchTest, ExplicitCommitCommitsNowAndEndsTheScope) {
    dao::StatementBatch batch(path);
    insert("Ann");
    // commit writes now and closes the batch: later statements commit as they run, and a second
    // commit raises nothing.
    batch.commit();
    EXPECT_FALSE(batch.isOpen());
    EXPECT_EQ(committed(), Names{"Ann"});
    insert("Bob");
    EXPECT_EQ(committed(), (Names{"Ann", "Bob"}));
    EXPECT_NO_THROW(batch.commit());
}

TEST_F(BatchTest, CommitsEveryNStatements) {
    // With an interval of 2, every second statement commits the held ones: Bob commits Ann and
    // Bob, while Cat waits for commit.
    dao::StatementBatch batch(path, 2);
    insert("Ann");
    EXPECT_EQ(committed(), Names{});
    insert("Bob");
    EXPECT_EQ(committed(), (Names{"Ann", "Bob"}));
    insert("Cat");
    EXPECT_EQ(committed(), (Names{"Ann", "Bob"}));
    batch.commit();
    EXPECT_EQ(committed(), (Names{"Ann", "Bob", "Cat"}));
}

TEST_F(BatchTest, RefusedStatementsChangeNothingAndKeepTheOthers) {
    dao::StatementBatch batch(path);
    insert("Bo");
    insert("Ann");
    // The second row would overflow the column: the whole statement is refused, the first row
    // it had changed included.
    expectVbError(3163, [&] { db->Execute("UPDATE Contacts SET FirstName = FirstName & '" + std::string(48, 'x') + "'"); });
    db->Execute("INSERT INTO ContactOpts (ViewExpand, ContactID) VALUES('a', 1)");
    // A second ContactOpts row for contact 1 is refused as a duplicate (3022); the first row
    // stays, so the count is 1.
    expectVbError(3022, [&] { db->Execute("INSERT INTO ContactOpts (ViewExpand, ContactID) VALUES('b', 1)"); });
    insert("Cat");
    batch.commit();
    EXPECT_EQ(committed(), (Names{"Bo", "Ann", "Cat"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ContactOpts"), vb::Variant(int32_t{1}));
}

TEST_F(BatchTest, WorkspaceLevelsNestInsideTheBatch) {
    auto ws = dao::engine().Workspaces(0);
    {
        dao::StatementBatch batch(path, 2);
        insert("Ann");
        ws->BeginTrans();
        insert("Bob");
        insert("Bea");  // the periodic commit waits for the level
        EXPECT_EQ(committed(), Names{});
        // The rollback drops Bob and Bea; Cat's insert then brings on the periodic commit, which
        // writes Ann and Cat.
        ws->Rollback();
        insert("Cat");
        EXPECT_EQ(committed(), (Names{"Ann", "Cat"}));
        ws->BeginTrans();
        insert("Dan");
        ws->CommitTrans(0);
        // Dan's level is committed, yet it reaches the file only when the batch's scope ends.
        EXPECT_EQ(visibleNames(), (Names{"Ann", "Cat", "Dan"}));
    }
    EXPECT_EQ(committed(), (Names{"Ann", "Cat", "Dan"}));
}

// A case: its name, whether the open level ends with CommitTrans, and the names another connection
// reads afterwards.
struct LevelEnd {
    const char* name;
    bool commit;
    Names committedAfter;
};

// gtest shows the case by its name in messages.
void PrintTo(const LevelEnd& c, std::ostream* os) { *os << c.name; }

class ScopeEndingInsideALevel : public BatchTest, public ::testing::WithParamInterface<LevelEnd> {};

// The scope ends while the outer level is still open, so nothing reaches the file: CommitTrans
// writes all three, and Rollback keeps only Ann, which ran before the level began.
TEST_P(ScopeEndingInsideALevel, LeavesItsStatementsToTheLastLevelsEnd) {
    auto ws = dao::engine().Workspaces(0);
    {
        dao::StatementBatch batch(path);
        insert("Ann");
        ws->BeginTrans();
        insert("Bob");
        ws->BeginTrans();
        insert("Cat");
        ws->CommitTrans(0);
    }
    EXPECT_EQ(committed(), Names{});
    if (GetParam().commit) ws->CommitTrans(0);
    else ws->Rollback();
    EXPECT_EQ(committed(), GetParam().committedAfter);
    insert("Dan");  // the batch is over: committed as it runs
    EXPECT_EQ(committed().back(), "Dan");
}

INSTANTIATE_TEST_SUITE_P(Batches, ScopeEndingInsideALevel,
                         ::testing::Values(LevelEnd{"CommitTrans", true, {"Ann", "Bob", "Cat"}},
                                           LevelEnd{"Rollback", false, {"Ann"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Inside an open workspace transaction even an interval of 1 writes nothing to the file, and
// Rollback discards both inserts.
TEST_F(BatchTest, BatchInsideAWorkspaceTransactionBelongsToIt) {
    auto ws = dao::engine().Workspaces(0);
    ws->BeginTrans();
    {
        dao::StatementBatch batch(path, 1);
        insert("Ann");
        insert("Bob");
    }
    EXPECT_EQ(committed(), Names{});
    ws->Rollback();
    EXPECT_EQ(visibleNames(), Names{});

    ws->BeginTrans();
    {
        dao::StatementBatch batch(path);
        insert("Cat");
    }
    ws->CommitTrans(0);
    EXPECT_EQ(committed(), Names{"Cat"});
}

TEST_F(BatchTest, ASecondScopeJoinsTheBatch) {
    {
        dao::StatementBatch outer(path, 0);
        insert("Ann");
        {
            dao::StatementBatch inner(path, 1);  // the first scope's interval holds
            insert("Bob");
            insert("Cat");
        }
        // The inner scope's end commits nothing while the outer one lasts.
        EXPECT_EQ(committed(), Names{});
        {
            dao::StatementBatch inner(path);
            insert("Dan");
            // The inner commit writes everything the shared batch holds, Ann to Dan, but the outer
            // scope keeps holding: Eve waits for its end.
            inner.commit();
        }
        EXPECT_EQ(committed(), (Names{"Ann", "Bob", "Cat", "Dan"}));
        insert("Eve");
        EXPECT_EQ(committed().size(), 4u);
    }
    EXPECT_EQ(committed().size(), 5u);
}

TEST_F(BatchTest, DatabasesOpenedAndClosedInsideShareTheBatch) {
    // With db closed, the batch has to open the file's handle itself.
    db->Close();
    db.reset();
    dao::StatementBatch batch(path);  // opens the file's handle itself
    expectVbError(3031, [&] { dao::engine().OpenDatabase(path, false, false, connectString("wrong")); });
    for (const char* name : {"Ann", "Bob"}) {
        // Each database opened inside joins the batch, and closing it commits nothing.
        auto one = reopen();
        insert(name, one.get());
        one->Close();
    }
    EXPECT_EQ(committed(), Names{});
    batch.commit();
    EXPECT_EQ(committed(), (Names{"Ann", "Bob"}));
}

TEST_F(BatchTest, RefusesWhatOpeningADatabaseRefuses) {
    const std::string missing = (dir / "missing.wks").string();
    // Opening a batch fails as opening a database does: 3024 for a missing file, 3343 for one that
    // is not a workspace.
    expectVbError(3024, [&] { dao::StatementBatch batch(missing); }, "DAO.Workspace");
    const std::string text = (dir / "text.wks").string();
    std::ofstream(text) << "not a workspace, only text that is long enough to look like a header";
    expectVbError(3343, [&] { dao::StatementBatch batch(text); }, "DAO.Workspace");
}

TEST_F(BatchTest, AFileMadeAnewAtThePathIsNotInTheBatch) {
    dao::StatementBatch batch(path);
    insert("Old");
    // A new file is built at the same path: inserts through a database opened on it commit at
    // once, while db still works on the batch's old file.
    std::filesystem::remove(path);
    buildWorkspace(path);
    auto fresh = reopen();
    insert("New", fresh.get());
    EXPECT_EQ(committed(), Names{"New"});
    insert("Older");
    EXPECT_EQ(visibleNames(), (Names{"Old", "Older"}));
    fresh->Close();
}

// Opens by the batch's path find its file without looking the path up again: the password is
// still checked at every one of them.
TEST_F(BatchTest, OpensInsideCheckTheirPassword) {
    dao::StatementBatch batch(path);
    expectVbError(3031, [&] { dao::engine().OpenDatabase(path, false, false, connectString("Secret#Pass13")); });
    EXPECT_NO_THROW(reopen());
    // A new password set inside the batch decides later opens: the fixture's reopen now fails, and
    // the new password succeeds.
    db->NewPassword(kPassword, "Other#Pass345");
    expectVbError(3031, [&] { reopen(); });
    EXPECT_NO_THROW(dao::engine().OpenDatabase(path, false, false, connectString("Other#Pass345")));
    expectVbError(3031, [&] { reopen(); });
}

// Puts the closed file at `at` into rollback-journal mode, so that no log of it stays beside
// it (a file put in its place would take a live log for its own).
void toRollbackJournal(const std::string& at) {
    sqlite3* raw = nullptr;
    // A plain connection, so the journal mode is set on the file without dao.
    sqlite3_open(at.c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

std::string firstName(dao::Database& in) {
    return in.OpenRecordset("SELECT FirstName FROM Contacts")->get_Collect(vb::Variant(int32_t{0})).toString();
}

// A file another program renames onto the path while the batch is open is found once the
// batch ends; until then the path names the batch's file.
TEST_F(BatchTest, AFilePutAtThePathFromOutsideIsFoundOnceTheBatchEnds) {
    const std::string spare = (dir / "spare.wks").string();
    // The spare file gets one committed row, Outside, and is closed before it is renamed.
    buildWorkspace(spare);
    auto other = dao::engine().OpenDatabase(spare, false, false, connectString());
    insert("Outside", other.get());
    other->Close();
    toRollbackJournal(spare);
    db->Close();
    // Both files go to rollback-journal mode, so no log is left beside either one when spare is
    // renamed onto path.
    toRollbackJournal(path);
    db = reopen();
    {
        dao::StatementBatch batch(path, 1);
        insert("Inside");
        std::filesystem::rename(spare, path);
        // While the batch is open, an open by the path still reaches the batch's file, whose row
        // is Inside.
        EXPECT_EQ(firstName(*reopen()), "Inside");
    }
    // Once the batch ends, the path opens the renamed file.
    EXPECT_EQ(firstName(*reopen()), "Outside");
}

TEST_F(BatchTest, StatementsAreSentAsBefore) {
    std::vector<std::string> seen;
    // The observer records the text of each statement sent, so the batch is shown to change none
    // of them, the failing DELETE included.
    dao::setStatementObserver([&](const std::string& s) { seen.push_back(s); });
    {
        dao::StatementBatch batch(path, 1);
        insert("Ann");
        db->OpenRecordset("SELECT MAX(ContactID) FROM Contacts");
        EXPECT_THROW(db->Execute("DELETE FROM Nowhere"), vb::Error);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"INSERT INTO Contacts (FirstName) VALUES('Ann')",
                                              "SELECT MAX(ContactID) FROM Contacts", "DELETE FROM Nowhere"}));
}

}  // namespace
}  // namespace daotest
