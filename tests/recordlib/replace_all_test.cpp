/*
 * Checks tessadeck::ReplaceAll against a table of cases and one long text. Each occurrence of the
 * find text is replaced once, scanning left to right, matching case and bytes exactly, and never
 * rescanning inserted text. An empty text or an empty find text comes back unchanged, and an empty
 * replacement deletes the matches.
 */
#include <gtest/gtest.h>

#include <string>

#include "case_names.hpp"
#include "tessadeck/replace_all.hpp"

namespace {

struct ReplaceCase {
    const char* name;
    std::string text, find, replacement, expected;
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) { return os << c.name; }

class ReplaceAllCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllCases, ReplacesEveryOccurrenceFromTheLeftOnce) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(tessadeck::ReplaceAll(c.text, c.find, c.replacement), c.expected);
}

// OccurrencesDoNotOverlap traces the scan: in "aaa" the first "aa" becomes "b" and the search
// resumes after it at the last "a", which no longer matches, giving "ba" rather than "bb".
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceAllCases,
    ::testing::Values(ReplaceCase{"OneApostrophe", "O'Brien", "'", "''", "O''Brien"},
                      ReplaceCase{"TwoApostrophes", "''", "'", "''", "''''"},
                      ReplaceCase{"NoOccurrence", "Smith", "'", "''", "Smith"},
                      ReplaceCase{"EmptyText", "", "'", "''", ""},
                      ReplaceCase{"EmptyTextLongerFind", "", "abc", "x", ""},
                      ReplaceCase{"LetterCaseMatters", "ABC", "b", "x", "ABC"},
                      ReplaceCase{"OccurrencesDoNotOverlap", "aaa", "aa", "b", "ba"},
                      ReplaceCase{"EmptyReplacement", "'a'", "'", "", "a"},
                      ReplaceCase{"DoubleQuotesToApostrophes", "x\"y\"", "\"", "'", "x'y'"},
                      ReplaceCase{"BesideMultibyteCharacters", "Zoë's Café", "'", "''", "Zoë''s Café"},
                      ReplaceCase{"EmptyFind", "unchanged", "", "x", "unchanged"}),
    recordlibtest::caseName);

// The second check has no apostrophe at all, so the 40,000 characters must come back whole.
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
