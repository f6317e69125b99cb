// ODBCDirect over unixODBC, against a data source "MYOB" that this test binary defines in
// its own ini files (ODBCSYSINI, ODBCINI) over a SQLite file, through Debian's SQLite ODBC
// driver. The configuration is written before the process's first ODBC call.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "dao/dao.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;

// The driver manager loads the library named here when the data source is opened, so the file must
// exist at this path on the machine running the tests.
constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
// Every connection the tests open uses this string; its DSN names the section that SetUp writes
// into odbc.ini, and UID and PWD are left empty.
constexpr const char* kConnect = "ODBC;UID=;PWD=;DSN=MYOB";

// Registered as a gtest global environment, so its SetUp runs once before any test in the binary;
// that is what puts the ini files and environment variables in place before the first ODBC call.
class OdbcConfig : public ::testing::Environment {
public:
    // odbcinst.ini names the driver library under the section name that odbc.ini then refers to;
    // the data source points at company.db in the same temporary directory.
    void SetUp() override {
        dir_ = std::make_unique<testenv::TempDir>();
        database_ = (*dir_ / "company.db").string();
        std::ofstream(*dir_ / "odbcinst.ini") << "[SQLite3 Test]\nDriver=" << kDriver << "\n";
        std::ofstream(*dir_ / "odbc.ini") << "[MYOB]\nDriver=SQLite3 Test\nDatabase=" << database_ << "\n";
        // The last argument 1 replaces any value already set in the environment, so the
        // developer's own ODBC configuration is not read instead.
        setenv("ODBCSYSINI", dir_->path().c_str(), 1);
        setenv("ODBCINI", (*dir_ / "odbc.ini").c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }
    static const std::string& database() { return database_; }

private:
    std::unique_ptr<testenv::TempDir> dir_;
    // Static so fixtures can reach it through database() without a pointer to the environment
    // object; it stays empty until SetUp has run.
    static inline std::string database_;
};

// The registration runs during static initialization, before main starts the tests, and gtest
// takes ownership of the new environment.
const auto* const kConfig = ::testing::AddGlobalTestEnvironment(new OdbcConfig);

class OdbcTest : public ::testing::Test {
protected:
    // Cards is dropped and rebuilt in the shared file before each test, so deletes or renames by
    // one test never reach the next; row 2 holds an apostrophe, an ampersand and two NULLs, and
    // row 3 holds non-ASCII bytes and a zero balance.
    void SetUp() override {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(OdbcConfig::database().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "DROP TABLE IF EXISTS Cards;"
                     "CREATE TABLE Cards(CardRecordID INTEGER PRIMARY KEY, Name VARCHAR(50), Balance DOUBLE,"
                     " LastChanged TIMESTAMP);"
                     "INSERT INTO Cards VALUES(1, 'Ann Lee', 12.5, '2024-01-05 10:30:00');"
                     "INSERT INTO Cards VALUES(2, 'O''Neil & Co', NULL, NULL);"
                     "INSERT INTO Cards VALUES(3, 'Caf\xC3\xA9', 0, NULL);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        workspace = dao::engine().CreateWorkspace("NewODBCWorkspace", "", "", dao::dbUseODBC);
    }
    // readOnly decides whether the connection refuses writes with 3027, as
    // ReadOnlyConnectionRefusesWrites checks.
    std::shared_ptr<dao::Connection> connect(bool readOnly) {
        return workspace->OpenConnection("MYOB", 0, readOnly, kConnect);
    }
    std::shared_ptr<dao::Workspace> workspace;
};

// Lookup by field name ignores case ("name" finds Name); the key comes back as a 32-bit Variant,
// the timestamp text as a Date, and SQL NULL as a Null Variant.
TEST_F(OdbcTest, ReadsRowsWithTheirTypes) {
    auto c = connect(true);
    auto rs = c->OpenRecordset("SELECT CardRecordID, Name, Balance, LastChanged FROM Cards ORDER BY CardRecordID",
                               dao::dbOpenDynaset);
    ASSERT_FALSE(rs->get_Eof());
    EXPECT_EQ(rs->get_Collect(vb::Variant("CardRecordID")), vb::Variant(int32_t{1}));
    EXPECT_EQ(rs->get_Collect(vb::Variant("name")), vb::Variant("Ann Lee"));
    EXPECT_EQ(rs->get_Collect(vb::Variant("Balance")), vb::Variant(12.5));
    EXPECT_EQ(rs->get_Collect(vb::Variant("LastChanged")), vb::Variant(vb::Date::fromParts(2024, 1, 5, 10, 30, 0)));
    rs->MoveNext();
    EXPECT_EQ(rs->get_Collect(vb::Variant("Name")), vb::Variant("O'Neil & Co"));
    EXPECT_TRUE(rs->get_Collect(vb::Variant("Balance")).isNull());
    EXPECT_TRUE(rs->get_Collect(vb::Variant("LastChanged")).isNull());
    rs->MoveNext();
    EXPECT_EQ(rs->get_Collect(vb::Variant("Name")), vb::Variant("Caf\xC3\xA9"));
    c->Close();
}

// A dynaset reports -1 until it has been walked to its end; after MoveLast the count is exact, and
// an empty result is at Eof at once with a count of 0, not -1.
TEST_F(OdbcTest, RecordCountIsUnknownUntilTheLastRow) {
    auto c = connect(true);
    auto rs = c->OpenRecordset("SELECT * FROM Cards", dao::dbOpenDynaset);
    EXPECT_EQ(rs->get_RecordCount(), -1);
    rs->MoveLast();
    EXPECT_EQ(rs->get_RecordCount(), 3);
    rs->MoveFirst();
    EXPECT_EQ(rs->get_Collect(vb::Variant(int32_t{0})), vb::Variant(int32_t{1}));

    auto none = c->OpenRecordset("SELECT * FROM Cards WHERE 1 = 0", dao::dbOpenDynaset);
    EXPECT_TRUE(none->get_Eof());
    EXPECT_EQ(none->get_RecordCount(), 0);
}

// Both the Execute and a recordset opened on a DELETE fail with 3027; the count of 3 afterwards
// shows neither removed a row.
TEST_F(OdbcTest, ReadOnlyConnectionRefusesWrites) {
    auto c = connect(true);
    expectVbError(3027, [&] { c->Execute("DELETE FROM Cards", 2); }, "DAO.Connection");
    expectVbError(3027, [&] { c->OpenRecordset("DELETE FROM Cards", dao::dbOpenDynaset); });
    EXPECT_EQ(c->OpenRecordset("SELECT COUNT(*) FROM Cards")->get_Collect(vb::Variant(int32_t{0})), vb::Variant(int32_t{3}));
}

// rfind with position 0 checks that the fixed prefix starts the description; the driver's own text
// follows it.
TEST_F(OdbcTest, DriverErrorsCarryTheDriversMessage) {
    auto c = connect(true);
    try {
        c->OpenRecordset("SELECT * FROM NoSuchTable", dao::dbOpenDynaset);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3146);
        EXPECT_EQ(e.source(), "DAO.Connection");
        EXPECT_EQ(e.description().rfind("ODBC--call failed. [", 0), 0u) << e.description();
        EXPECT_NE(e.description().find("no such table"), std::string::npos) << e.description();
    }
}

// The error must name the data source but never repeat the PWD value from the connection string.
TEST_F(OdbcTest, MissingDataSourceFailsWithoutShowingThePassword) {
    try {
        workspace->OpenConnection("NOPE", 0, true, "ODBC;UID=me;PWD=hunter2;DSN=NOPE");
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3151);
        EXPECT_EQ(e.description().rfind("ODBC--connection to 'NOPE' failed.", 0), 0u) << e.description();
        EXPECT_EQ(e.description().find("hunter2"), std::string::npos);
    }
}

TEST_F(OdbcTest, WritesAndTransactionsOnAWritableConnection) {
    auto c = connect(false);
    std::vector<std::string> seen;
    // The observer sees only the update and the rolled-back delete, so seen should hold exactly 2
    // statements.
    dao::setStatementObserver([&](const std::string& s) { seen.push_back(s); });
    c->Execute("UPDATE Cards SET Name = 'Ann Lee-Smith' WHERE CardRecordID = 1", 2);
    workspace->BeginTrans();
    c->Execute("DELETE FROM Cards", 2);
    workspace->Rollback();
    // Cleared before seen leaves scope, so the observer never writes through a dangling reference.
    dao::setStatementObserver({});
    auto rs = c->OpenRecordset("SELECT Name FROM Cards WHERE CardRecordID = 1");
    EXPECT_EQ(rs->get_Collect(vb::Variant(int32_t{0})), vb::Variant("Ann Lee-Smith"));
    rs->MoveLast();
    EXPECT_EQ(seen.size(), 2u);
    workspace->BeginTrans();
    c->Execute("DELETE FROM Cards WHERE CardRecordID = 3", 2);
    workspace->CommitTrans(0);
    // Three rows less the committed delete of row 3 leave 2; the rolled-back delete removed
    // nothing.
    rs = c->OpenRecordset("SELECT COUNT(*) FROM Cards");
    EXPECT_EQ(rs->get_Collect(vb::Variant(int32_t{0})), vb::Variant(int32_t{2}));
}

// Text the company file holds in Windows-1252 (bytes that are no UTF-8) arrives as the same
// characters in UTF-8, value by value; UTF-8 text arrives unchanged.
struct TextCase {
    // Printed by PrintTo and used as the test-name suffix, so each name must be unique and a valid
    // identifier.
    const char* name;
    std::string stored;  // the bytes in the company file
    std::string read;    // the text the recordset gives
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Reuses OdbcTest's SetUp, so Cards is rebuilt as well, though only Notes is read here.
class CompanyFileText : public OdbcTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CompanyFileText, ArrivesAsUtf8) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(OdbcConfig::database().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "DROP TABLE IF EXISTS Notes; CREATE TABLE Notes(NoteID INTEGER PRIMARY KEY, Body VARCHAR(255))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Notes(NoteID, Body) VALUES(1, ?)", -1, &insert, nullptr);
    const std::string& stored = GetParam().stored;
    // Binding with an explicit length stores the bytes as they are, with no check that they are
    // UTF-8; SQLITE_TRANSIENT makes SQLite copy them before stored can change.
    sqlite3_bind_text(insert, 1, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);  // bytes as given
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);

    // Reading back through ODBC means the only conversion between the stored bytes and the Variant
    // is the one under test.
    auto rs = connect(true)->OpenRecordset("SELECT Body FROM Notes", dao::dbOpenDynaset);
    EXPECT_EQ(rs->get_Collect(vb::Variant("Body")), vb::Variant(GetParam().read));
}

// The cases cover plain text, punctuation, undefined bytes, UTF-8 that must not be converted a
// second time, a UTF-8 sequence cut off at the end, plain ASCII, and a 10001-byte value whose one
// non-ASCII byte sits 5000 bytes in.
INSTANTIATE_TEST_SUITE_P(
    Odbc, CompanyFileText,
    ::testing::Values(
        TextCase{"Windows1252", "Caf\xE9 M\xFCller \x96 Bistro", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x80\x93 Bistro"},
        TextCase{"Windows1252Punctuation", "\x80 5\x85 \x93Quoted\x94 \x91it\x92s\x99 \x8A" "a\x9F" "e",
                 "\xE2\x82\xAC 5\xE2\x80\xA6 \xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x98it\xE2\x80\x99s"
                 "\xE2\x84\xA2 \xC5\xA0" "a\xC5\xB8" "e"},
        TextCase{"UndefinedBytesKeepTheirNumber", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        TextCase{"Utf8Unchanged", "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8D\xB0", "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8D\xB0"},
        TextCase{"Utf8ThatReadsAsMojibakeUnchanged", "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
        TextCase{"CutUtf8SequenceIsWindows1252", "abc\xC3", "abc\xC3\x83"},
        TextCase{"Ascii", "O'Neil & Co", "O'Neil & Co"},
        TextCase{"LongerThanOneFetch", std::string(5000, 'a') + "\xE9" + std::string(5000, 'b'),
                 std::string(5000, 'a') + "\xC3\xA9" + std::string(5000, 'b')}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
