/*
 * Tests two string helpers over tables of cases: GetDelimitedField cuts out the nth field by a
 * delimiter, and FirstNonAlpha gives the 1-based character position of the first character that is
 * not a letter. Positions count UTF-8 characters, not bytes, and 0 means every character is a
 * letter.
 */
#include <gtest/gtest.h>

#include "support/bas_string.hpp"

namespace {

using basstring::FirstNonAlpha;
using basstring::GetDelimitedField;

// Fields count from 1; 0, negative and out-of-range numbers give "", empty fields stay empty, and
// spaces around a field are kept.
TEST(GetDelimitedField, CutsTheNthCommaField) {
    struct Case {
        const char* text;
        std::int16_t n;
        const char* field;
    } cases[] = {
        {"a,b,c", 1, "a"},     {"a,b,c", 2, "b"},       {"a,b,c", 3, "c"},   {"a,b,c", 4, ""},
        {"a,b,c", 0, ""},      {"a,b,c", -1, ""},       {"a,b,c", -32768, ""}, {"a,,c", 2, ""},
        {"a,,c", 3, "c"},      {"abc", 1, "abc"},       {"abc", 2, ""},      {"a,b,", 3, ""},
        {"a,b,", 4, ""},       {"", 1, ""},             {"", 2, ""},         {",", 1, ""},
        {",", 2, ""},          {"Straße 1,Köln", 2, "Köln"}, {" a , b ", 2, " b "},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDelimitedField(c.text, ",", c.n), c.field) << c.text << " #" << c.n;
}

// An empty delimiter always gives "". Matching is case-sensitive and takes the leftmost "::", so
// "a:::b" splits into "a" and ":b".
TEST(GetDelimitedField, OtherDelimiters) {
    struct Case {
        const char* text;
        const char* delimiter;
        std::int16_t n;
        const char* field;
    } cases[] = {
        {"a,b", "", 1, ""},
        {"a,b", "", 2, ""},
        {"a::b::c", "::", 2, "b"},
        {"a::b::c", "::", 3, "c"},
        {"a:::b", "::", 2, ":b"},
        {"aXbxc", "x", 2, "c"},
        {"eins→zwei", "→", 2, "zwei"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDelimitedField(c.text, c.delimiter, c.n), c.field) << c.text << " / " << c.delimiter;
}

// A 40000-byte field lies beyond the 16-bit range of 32767 and still comes back whole.
TEST(GetDelimitedField, HandlesTextsPastTheOldSixteenBitLimit) {
    const std::string longText = std::string(40000, 'x') + ",tail";
    EXPECT_EQ(GetDelimitedField(longText, ",", 2), "tail");
    EXPECT_EQ(GetDelimitedField(longText, ",", 1).size(), 40000u);
}

// "é\xff" gives 2 because é counts as one letter, and an invalid or cut-off byte counts as a
// non-letter; '_' and '1' are not letters either.
TEST(FirstNonAlpha, FindsTheFirstCharacterThatIsNotALetter) {
    struct Case {
        const char* text;
        std::int32_t position;
    } cases[] = {
        {"", 0},       {"abc", 0},    {"a1", 2},        {" a", 1},         {"Business,Personal", 9},
        {"Müller", 0}, {"Müller-", 7}, {"中文1", 3},     {"ab_c", 3},       {"é\xff", 2},
        {"ab\xc3", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstNonAlpha(c.text), c.position) << c.text;
}

}  // namespace
