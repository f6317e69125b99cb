#include <gtest/gtest.h>

#include <string>

#include "tessadeck/replace_all.hpp"

namespace {

struct ReplaceCase {
    std::string text, find, replacement, expected;
};

class ReplaceAllCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllCases, ReplacesEveryOccurrenceFromTheLeftOnce) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(tessadeck::ReplaceAll(c.text, c.find, c.replacement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceAllCases,
    ::testing::Values(ReplaceCase{"O'Brien", "'", "''", "O''Brien"}, ReplaceCase{"''", "'", "''", "''''"},
                      ReplaceCase{"Smith", "'", "''", "Smith"}, ReplaceCase{"", "'", "''", ""},
                      ReplaceCase{"", "abc", "x", ""}, ReplaceCase{"ABC", "b", "x", "ABC"},
                      ReplaceCase{"aaa", "aa", "b", "ba"}, ReplaceCase{"'a'", "'", "", "a"},
                      ReplaceCase{"x\"y\"", "\"", "'", "x'y'"}, ReplaceCase{"Zoë's Café", "'", "''", "Zoë''s Café"},
                      ReplaceCase{"unchanged", "", "x", "unchanged"}));

TEST(ReplaceAll, QuotesALongTextWithALateApostrophe) {
    // Positions beyond 32,767 are ordinary positions: no overflow, nothing lost.
    std::string text(39'999, 'a');
    text += "'";
    const std::string result = tessadeck::ReplaceAll(text, "'", "''");
    ASSERT_EQ(result.size(), 40'001u);
    EXPECT_EQ(result.substr(39'999), "''");
    EXPECT_EQ(tessadeck::ReplaceAll(std::string(40'000, 'a'), "'", "''"), std::string(40'000, 'a'));
}

}  // namespace
