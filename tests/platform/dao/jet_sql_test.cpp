// The Jet-to-SQLite translation of statement text.
#include <gtest/gtest.h>

#include "jet_sql.hpp"

namespace {

struct Case {
    const char* name;
    const char* jet;
    const char* sqlite;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << c.jet; }

class Translation : public ::testing::TestWithParam<Case> {};

TEST_P(Translation, GivesSqliteText) { EXPECT_EQ(dao::jet::translateStatement(GetParam().jet).sql, GetParam().sqlite); }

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
    EXPECT_FALSE(dao::jet::translateStatement("DELETE FROM T;  \r\n").moreAfterEnd);
    EXPECT_FALSE(dao::jet::translateStatement("INSERT INTO T VALUES(';')").moreAfterEnd);
    EXPECT_TRUE(dao::jet::translateStatement("DELETE FROM T; DELETE FROM U").moreAfterEnd);
}

TEST(JetSql, KindsAndWhereText) {
    EXPECT_EQ(dao::jet::translateStatement("  select 1").kind, dao::jet::StatementKind::Select);
    EXPECT_EQ(dao::jet::translateStatement("DROP TABLE T").kind, dao::jet::StatementKind::Other);
    EXPECT_EQ(dao::jet::translateStatement("   ").kind, dao::jet::StatementKind::Empty);
    EXPECT_EQ(dao::jet::whereExpression("DELETE FROM T WHERE a = 'where' ;"), "a = 'where'");
}

}  // namespace
