// The Jet-to-SQLite translation of statement text.
#include <gtest/gtest.h>

#include "jet_literals.hpp"
#include "jet_sql.hpp"

namespace {

// A case name, the Jet text, and the exact SQLite text expected for it.
struct Case {
    const char* name;
    const char* jet;
    const char* sqlite;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << c.jet; }

class Translation : public ::testing::TestWithParam<Case> {};

// Only the sql member is compared here; shape and values are tested further down.
TEST_P(Translation, GivesSqliteText) { EXPECT_EQ(dao::jet::translateStatement(GetParam().jet).sql, GetParam().sqlite); }

// Brackets stay as they are, True becomes (-1) and False 0, & becomes || and double quotes become
// single quotes. A date literal becomes a bare number, and LIKE's * and ? become % and _. Quoted
// text is never changed, a trailing semicolon is removed, and True is replaced only as a whole
// word.
INSTANTIATE_TEST_SUITE_P(
    Statements, Translation,
    ::testing::Values(Case{"BracketedName", "SELECT * FROM [Account Types]", "SELECT * FROM [Account Types]"},
                      Case{"TrueAndFalse", "UPDATE T SET a = True, b = False WHERE 1 = 1 ", "UPDATE T SET a = (-1), b = 0 WHERE 1 = 1 "},
                      Case{"Concatenation", "SELECT a & \"x\" FROM T", "SELECT a || 'x' FROM T"},
                      Case{"DateLiteral", "SELECT * FROM T WHERE d = #1/5/2024#", "SELECT * FROM T WHERE d = 45296"},
                      Case{"LikeWildcards", "SELECT * FROM T WHERE n LIKE 'A*b?'", "SELECT * FROM T WHERE n LIKE 'A%b_'"},
                      Case{"QuotedTextUntouched", "INSERT INTO T (a) VALUES('O''Neil; True & #x#')", "INSERT INTO T (a) VALUES('O''Neil; True & #x#')"},
                      Case{"TrailingSemicolon", "UPDATE T SET a = 1 WHERE 1 = 1 AND ID =12;", "UPDATE T SET a = 1 WHERE 1 = 1 AND ID =12"},
                      Case{"WordStartingWithTrue", "SELECT TrueName FROM T", "SELECT TrueName FROM T"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(JetSql, OneStatementPerCall) {
    // Spaces and a CR LF after the semicolon do not count as a second statement.
    EXPECT_FALSE(dao::jet::translateStatement("DELETE FROM T;  \r\n").moreAfterEnd);
    // A semicolon inside quoted text does not end the statement.
    EXPECT_FALSE(dao::jet::translateStatement("INSERT INTO T VALUES(';')").moreAfterEnd);
    EXPECT_TRUE(dao::jet::translateStatement("DELETE FROM T; DELETE FROM U").moreAfterEnd);
}

TEST(JetSql, KindsAndWhereText) {
    // The kind is found after skipping leading spaces, and keywords match in any letter case.
    // Blank text is Empty, and anything that is neither a query nor a recognised change, such as
    // DROP, is Other.
    EXPECT_EQ(dao::jet::translateStatement("  select 1").kind, dao::jet::StatementKind::Select);
    EXPECT_EQ(dao::jet::translateStatement("DROP TABLE T").kind, dao::jet::StatementKind::Other);
    EXPECT_EQ(dao::jet::translateStatement("   ").kind, dao::jet::StatementKind::Empty);
    // The text after WHERE comes back without the spaces around it or the semicolon. The quoted
    // word where is not taken as the keyword.
    EXPECT_EQ(dao::jet::whereExpression("DELETE FROM T WHERE a = 'where' ;"), "a = 'where'");
}

}  // namespace

namespace {

using dao::jet::Literal;
using daotest::I;
using daotest::T;

// shape is the statement with each extracted literal replaced by ?, and values holds those
// literals in order of appearance.
struct ShapeCase {
    const char* name;
    std::string jet;
    std::string shape;  // "" when the statement has none
    std::vector<Literal> values;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name << ": " << c.jet; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, TakeOutTheValuesAParameterStandsFor) {
    const dao::jet::TranslatedSql t = dao::jet::translateStatement(GetParam().jet);
    EXPECT_EQ(t.shape, GetParam().shape);
    EXPECT_EQ(t.values, GetParam().values);
    // Made for running, the same shape, kind and values, and the full text only without a shape.
    const dao::jet::TranslatedSql run = dao::jet::translateShape(GetParam().jet);
    EXPECT_EQ(run.shape, t.shape);
    EXPECT_EQ(run.values, t.values);
    EXPECT_EQ(run.kind, t.kind);
    EXPECT_EQ(run.sql, t.shape.empty() ? t.sql : "");
}

// A translation made in storage that held another statement's is the fresh one: nothing of the
// earlier text, shape, values or flags stays behind.
TEST_P(Shapes, MadeInReusedStorageAreTheSame) {
    // The two-argument translateShape overwrites an existing result. The earlier texts cover a
    // long literal with text after its end, a statement with its own parameter, and an
    // unterminated quote.
    const dao::jet::TranslatedSql fresh = dao::jet::translateShape(GetParam().jet);
    for (const std::string before : {"INSERT INTO T (a, b, c, d) VALUES('a rather long text, past the short size', 1, 2, 'x');  x",
                                     "SELECT * FROM T WHERE a = ?", "UPDATE T SET a = 'open"}) {
        dao::jet::TranslatedSql reused = dao::jet::translateShape(before);
        dao::jet::translateShape(GetParam().jet, reused);
        EXPECT_EQ(reused.sql, fresh.sql) << before;
        EXPECT_EQ(reused.shape, fresh.shape) << before;
        EXPECT_EQ(reused.values, fresh.values) << before;
        EXPECT_EQ(reused.kind, fresh.kind) << before;
        EXPECT_EQ(reused.moreAfterEnd, fresh.moreAfterEnd) << before;
    }
}

// `depth` parentheses around a subquery whose column list holds a literal.
std::string nested(int depth) {
    // nested(2), for example, gives SELECT * FROM T WHERE a IN ((SELECT 7 FROM U WHERE b = 8)) AND
    // c = 9.
    return "SELECT * FROM T WHERE a IN " + std::string(depth, '(') + "SELECT 7 FROM U WHERE b = 8" + std::string(depth, ')') +
           " AND c = 9";
}

// Literals in SET, VALUES and WHERE become parameters. Those in a column list, including a
// subquery's, stay, and so do ORDER BY and GROUP BY positions. Numbers with a point, an exponent
// or hex, or too large for 64 bits, stay in the text, while 007 becomes 7. A minus stays outside
// the ?. A statement with its own parameters or an open quote gets no shape. An explicit length
// keeps the embedded NUL, and text holding it stays inline. Text after the first statement is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Statements, Shapes,
    ::testing::Values(
        ShapeCase{"UpdateAsTheLibrarySendsIt", "UPDATE Contacts SET FirstName = 'O''Neil', CategoryID1 = 8  WHERE 1 = 1 AND ContactID =12;",
                  "UPDATE Contacts SET FirstName = ?, CategoryID1 = ?  WHERE ? = ? AND ContactID =?",
                  {T("O'Neil"), I(8), I(1), I(1), I(12)}},
        ShapeCase{"DoubleQuotedText", "INSERT INTO T (a, b) VALUES(\"say \"\"hi\"\"\", -7)", "INSERT INTO T (a, b) VALUES(?, -?)",
                  {T("say \"hi\""), I(7)}},
        ShapeCase{"ColumnListKeepsItsLiterals", "SELECT 'x', 5, a & 'y' FROM T WHERE a = 5",
                  "SELECT 'x', 5, a || 'y' FROM T WHERE a = ?", {I(5)}},
        ShapeCase{"SubqueryColumnList", "SELECT * FROM T WHERE a IN (SELECT 7 FROM U WHERE b = 8) AND c = 9",
                  "SELECT * FROM T WHERE a IN (SELECT 7 FROM U WHERE b = ?) AND c = ?", {I(8), I(9)}},
        ShapeCase{"OrderingKeepsPositions", "SELECT a, b FROM T WHERE c = 'k' ORDER BY 2", "SELECT a, b FROM T WHERE c = ? ORDER BY 2",
                  {T("k")}},
        ShapeCase{"GroupingKeepsPositions", "SELECT a, COUNT(*) FROM T GROUP BY 1 HAVING COUNT(*) > 1",
                  "SELECT a, COUNT(*) FROM T GROUP BY 1 HAVING COUNT(*) > 1", {}},
        ShapeCase{"NumbersSQLiteReadsItself", "DELETE FROM T WHERE a = 1.5 OR b = .5 OR c = 1e5 OR d = 0x1F OR e = 99999999999999999999",
                  "DELETE FROM T WHERE a = 1.5 OR b = .5 OR c = 1e5 OR d = 0x1F OR e = 99999999999999999999", {}},
        ShapeCase{"LargestInteger", "DELETE FROM T WHERE a = 9223372036854775807 OR b = 007", "DELETE FROM T WHERE a = ? OR b = ?",
                  {I(9223372036854775807), I(7)}},
        ShapeCase{"DatesAndBooleansStay", "UPDATE T SET d = #1/5/2024#, b = True, c = False", "UPDATE T SET d = 45296, b = (-1), c = 0", {}},
        ShapeCase{"LikePatternTranslated", "SELECT * FROM T WHERE n LIKE 'A*b?'", "SELECT * FROM T WHERE n LIKE ?", {T("A%b_")}},
        ShapeCase{"BracketedNamesStay", "SELECT * FROM [T 1] WHERE [x 2] = 3", "SELECT * FROM [T 1] WHERE [x 2] = ?", {I(3)}},
        ShapeCase{"TextWithANulStays", std::string("INSERT INTO T (a) VALUES('a\0b', 'c')", 37),
                  std::string("INSERT INTO T (a) VALUES('a\0b', ?)", 35), {T("c")}},
        ShapeCase{"OwnParameters", "SELECT * FROM T WHERE a = ? AND b = 'x'", "", {}},
        ShapeCase{"OwnNamedParameters", "SELECT * FROM T WHERE a = :a", "", {}},
        ShapeCase{"UnterminatedText", "INSERT INTO T (a) VALUES('open", "", {}},
        ShapeCase{"DeeplyNestedSubquery", nested(40), "SELECT * FROM T WHERE a IN " + std::string(40, '(') +
                  "SELECT 7 FROM U WHERE b = ?" + std::string(40, ')') + " AND c = ?", {I(8), I(9)}},
        ShapeCase{"MoreClosedThanOpened", "SELECT a FROM T WHERE (b = 1)) AND c = 2) ORDER BY 1",
                  "SELECT a FROM T WHERE (b = ?)) AND c = ?) ORDER BY 1", {I(1), I(2)}},
        ShapeCase{"ReopenedAfterDeepNesting", nested(20) + " AND d IN (SELECT 5 FROM V)",
                  "SELECT * FROM T WHERE a IN " + std::string(20, '(') + "SELECT 7 FROM U WHERE b = ?" + std::string(20, ')') +
                      " AND c = ? AND d IN (SELECT 5 FROM V)", {I(8), I(9)}},
        ShapeCase{"DeepLevelsStartAfresh",
                  "SELECT * FROM T WHERE a IN " + std::string(20, '(') + "SELECT b FROM U ORDER BY 1" + std::string(20, ')') +
                      " AND c IN " + std::string(20, '(') + "SELECT d FROM V WHERE e = 3" + std::string(20, ')'),
                  "SELECT * FROM T WHERE a IN " + std::string(20, '(') + "SELECT b FROM U ORDER BY 1" + std::string(20, ')') +
                      " AND c IN " + std::string(20, '(') + "SELECT d FROM V WHERE e = ?" + std::string(20, ')'),
                  {I(3)}},
        ShapeCase{"AfterItsEnd", "DELETE FROM T WHERE a = 'x'; DROP TABLE T", "DELETE FROM T WHERE a = ?", {T("x")}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
