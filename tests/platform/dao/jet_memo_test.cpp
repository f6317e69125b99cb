// Memo fields: long text of any length, indexed like any other field (the workspace widens
// some Text 50 fields to Memo and keeps their non-unique indexes).
#include <gtest/gtest.h>

#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

class MemoIndex : public WorkspaceTest {
protected:
    // Two memo fields are indexed in different ways: Body non-unique, Code unique. NoteID carries
    // the primary key, which is also required.
    void SetUp() override {
        WorkspaceTest::SetUp();
        auto t = db->CreateTableDef("Notes");
        auto key = t->CreateField("NoteID", dao::dbLong);
        key->setAttributes(17);
        t->appendField(key);
        for (const char* name : {"Body", "Code"}) {
            auto memo = t->CreateField(name, dao::dbMemo);
            memo->setAttributes(dao::dbVariableField);
            t->appendField(memo);
        }
        db->appendTableDef(t);
        auto pk = t->CreateIndex("PrimaryKey");
        pk->setPrimary(true);
        pk->setUnique(true);
        pk->setRequired(true);
        pk->appendField("NoteID");
        t->appendIndex(pk);
        auto body = t->CreateIndex("Body");  // non-unique, as the widened fields keep theirs
        body->appendField("Body");
        t->appendIndex(body);
        auto code = t->CreateIndex("Code");
        code->setUnique(true);
        code->appendField("Code");
        t->appendIndex(code);
    }
};

// Concatenates unit the given number of times. An empty string comes back for zero.
std::string repeat(const std::string& unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Closing and reopening makes the checks read the definitions back from the file. Creation order
// puts Body at position 1 of both the indexes and the fields, after the key.
TEST_F(MemoIndex, IndexesAreKeptAsDefined) {
    db->Close();
    db = reopen();
    auto indexes = db->tableDef("Notes")->Indexes();
    ASSERT_EQ(indexes.size(), 3u);
    EXPECT_EQ(indexes[1]->Name(), "Body");
    EXPECT_FALSE(indexes[1]->Unique());
    EXPECT_EQ(db->tableDef("Notes")->Fields()[1]->Type(), dao::dbMemo);
}

TEST_F(MemoIndex, ValuesOfAnyLengthRoundTripAndAreFoundThroughTheIndex) {
    // The lengths sit on either side of 255/256 and 65,535/65,536. The last value runs past a
    // megabyte.
    const std::vector<std::string> values = {"a",
                                             std::string(255, 'b'),
                                             std::string(256, 'c'),
                                             repeat("O'Neil ", 9362) + "!",        // 65,535 characters
                                             repeat("\xC3\xA9", 65536),             // 65,536 characters, 2 bytes each
                                             repeat("Entry 0001: follow-up.\r\n", 50000)};  // 1.2 MB
    int32_t id = 0;
    for (const std::string& value : values) {
        std::string quoted;
        // Single quotes are doubled for the SQL literal, while value keeps them single for the
        // comparisons.
        for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        // Each Code is made distinct (code1, code2, …) so the unique index accepts every insert.
        db->Execute("INSERT INTO Notes (Body, Code) VALUES('" + quoted + "', 'code" + std::to_string(++id) + "')");
        EXPECT_EQ(scalar("SELECT Body FROM Notes WHERE NoteID = " + std::to_string(id)).toString(), value);
        // Looking a row up by its whole Body value exercises the memo index at each length.
        EXPECT_EQ(scalar("SELECT NoteID FROM Notes WHERE Body = '" + quoted + "'"), vb::Variant(id));
        // Appending x makes each update change the stored value, and the read below checks the new
        // length.
        db->Execute("UPDATE Notes SET Body = '" + quoted + "x'  WHERE 1 = 1 AND NoteID =" + std::to_string(id) + ";");
        EXPECT_EQ(scalar("SELECT Body FROM Notes WHERE NoteID = " + std::to_string(id)).toString(), value + "x");
    }
    // By now the first note holds "ax", so this row is the only one whose Body is "a".
    db->Execute("INSERT INTO Notes (Body, Code) VALUES('a', 'other')");  // non-unique: a second 'a' is fine
    // Searching for 'A' finds the 'a' row, so comparison here ignores letter case.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Notes WHERE Body = 'A'"), vb::Variant(int32_t{1}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Notes WHERE Body = 'ax'"), vb::Variant(int32_t{1}));
}

// The 70,000-character Code is refused on its second insert, and 'ABC' is refused after 'abc', so
// uniqueness ignores case. An empty Body is refused with a different number, 3315.
TEST_F(MemoIndex, AUniqueIndexOnAMemoRefusesDuplicatesWhateverTheirCase) {
    const std::string longCode = std::string(70000, 'k');
    db->Execute("INSERT INTO Notes (Body, Code) VALUES('x', '" + longCode + "')");
    testenv::expectVbError(3022, [&] { db->Execute("INSERT INTO Notes (Body, Code) VALUES('y', '" + longCode + "')"); });
    db->Execute("INSERT INTO Notes (Body, Code) VALUES('z', 'abc')");
    testenv::expectVbError(3022, [&] { db->Execute("INSERT INTO Notes (Body, Code) VALUES('z', 'ABC')"); });
    testenv::expectVbError(3315, [&] { db->Execute("INSERT INTO Notes (Body, Code) VALUES('', 'def')"); });
}

}  // namespace
}  // namespace daotest
