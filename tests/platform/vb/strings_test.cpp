#include <gtest/gtest.h>

#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;

TEST(Strings, CountCharactersNotBytes) {
    const std::string s = "Zoë Ångström";  // 12 characters, 15 bytes
    EXPECT_EQ(vb::Len(s), 12);
    EXPECT_EQ(vb::Left(s, 3), "Zoë");
    EXPECT_EQ(vb::Right(s, 8), "Ångström");
    EXPECT_EQ(vb::Mid(s, 3, 3), "ë Å");
    EXPECT_EQ(vb::Mid(s, 5), "Ångström");
    EXPECT_EQ(vb::Mid(s, 40), "");
    EXPECT_EQ(vb::Left(s, 100), s);
    EXPECT_EQ(vb::InStr(s, "ström"), 8);
    EXPECT_EQ(vb::InStr(s, "ö", 10), 11);
    EXPECT_EQ(vb::InStr(s, "ö", 12), 0);
    EXPECT_EQ(vb::InStr(s, "Ö"), 0);  // binary compare
    EXPECT_EQ(vb::InStr(s, "", 4), 4);
    EXPECT_EQ(vb::InStr("abc", "c", 9), 0);
}

TEST(Strings, CaseAndTrim) {
    EXPECT_EQ(vb::UCase("straße zoë ǆ"), "STRAßE ZOË Ǆ");
    EXPECT_EQ(vb::LCase("ÀÉÎ"), "àéî");
    EXPECT_EQ(vb::Trim("  a b \t"), "a b \t");  // blanks only
    EXPECT_EQ(vb::Trim("   "), "");
    EXPECT_EQ(vb::LTrim("  x "), "x ");
    EXPECT_EQ(vb::RTrim("  x "), "  x");
}

TEST(Strings, JoinPutsTogetherWhatSplitTookApart) {
    EXPECT_EQ(vb::Join({"a", "", "b"}, ", "), "a, , b");
    EXPECT_EQ(vb::Join({}, ","), "");
    EXPECT_EQ(vb::Join({""}, ","), "");
    for (const char* text : {"", "a", "a,b", ",a,", "a,,b"}) EXPECT_EQ(vb::Join(vb::Split(text, ","), ","), text);
}

TEST(Strings, BadArgumentsRaise5) {
    expectVbError(5, [] { (void)vb::Left("a", -1); });
    expectVbError(5, [] { (void)vb::Mid("a", 0); });
    expectVbError(5, [] { (void)vb::Mid("a", 1, -1); });
    expectVbError(5, [] { (void)vb::InStr("a", "a", 0); });
    expectVbError(5, [] { (void)vb::Format(1, "#,##0"); });
}

TEST(Strings, Format) {
    struct Case {
        vb::Variant value;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {7, "000", "007"},
        {1234, "000", "1234"},
        {2.5, "000", "002"},
        {vb::Variant("42"), "000", "042"},
        {vb::Date::fromParts(2004, 8, 9), "dd-mmm-yyyy", "09-Aug-2004"},
        {vb::Date::fromParts(2026, 12, 14, 13, 0, 0), "dd-mmm-yyyy", "14-Dec-2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::Format(c.value, c.pattern), c.text);
}

}  // namespace

namespace {

TEST(Utf8, DecodesOnlyWellFormedSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"Zoë", true},
        {"\xF0\x9F\x99\x82", true},       // U+1F642
        {"\xC0\xAF", false},              // overlong "/"
        {"\xED\xA0\x80", false},          // a surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xE2\x82", false},              // cut short
        {"\x80", false},                  // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(vb::utf8::isValid(c.bytes), c.valid) << c.bytes;
    std::string out;
    vb::utf8::append(out, U'\U0001F642');
    vb::utf8::append(out, U'ë');
    EXPECT_EQ(out, "\xF0\x9F\x99\x82\xC3\xAB");
}

// ASCII is passed over eight bytes at a time: a sequence must be judged the same wherever it
// falls against those steps.
TEST(Strings, Utf8IsJudgedTheSameAtEveryPlaceInAsciiText) {
    for (std::size_t at = 0; at < 20; ++at) {
        std::string text(20, 'a');
        EXPECT_EQ(vb::utf8::asciiRun(text, at), 20 - at);
        text.replace(at, 1, "\x80");  // a lone continuation byte
        EXPECT_FALSE(vb::utf8::isValid(text)) << at;
        EXPECT_EQ(vb::utf8::asciiRun(text, 0), at);
        EXPECT_EQ(vb::utf8::asciiRun(text, at), 0u);
        text.replace(at, 1, "\xC3\xAB");  // a whole two-byte sequence
        EXPECT_TRUE(vb::utf8::isValid(text)) << at;
        text.insert(at, "\xE2\x82");  // a three-byte sequence cut short
        EXPECT_FALSE(vb::utf8::isValid(text)) << at;
    }
}

TEST(Strings, CaseMappingPassesMalformedBytesThrough) {
    EXPECT_EQ(vb::UCase("a\xFF" "b"), "A\xFF" "B");
}

}  // namespace

// ASCII letter case folds letters only: the bytes one bit away from a letter ('@' and '`',
// '[' and '{') and the bytes of a non-ASCII character stay as they are.
TEST(AsciiCase, OnlyAsciiLettersFold) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"SELECT", "select", true}, {"Name_1", "nAME_1", true},  {"", "", true},
        {"@", "`", false},          {"[", "{", false},           {"\xC3\x89", "\xC3\xA9", false},  // É, é
        {"abc", "abcd", false},     {"Z", "z", true},            {std::string_view("A\0B", 3), std::string_view("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::ascii::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(vb::ascii::startsWithIgnoringCase("Content-Type", "content-"));
    EXPECT_FALSE(vb::ascii::startsWithIgnoringCase("Con", "content-"));
    EXPECT_EQ(vb::ascii::toUpper("x-Tessaline-\xC3\xA9"), "X-TESSALINE-\xC3\xA9");
}

// The comparison looks at the bytes first and folds only where they differ; whatever the two
// bytes that differ and wherever they stand, it answers as comparing the folded texts does.
TEST(AsciiCase, ComparingAnswersAsTheFoldedTexts) {
    const std::string name = "BusinessTelephoneNumber";
    for (const size_t at : {size_t{0}, name.size() / 2, name.size() - 1}) {
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                std::string a = name, b = name;
                a[at] = static_cast<char>(x);
                b[at] = static_cast<char>(y);
                const bool folded = vb::ascii::toLower(a) == vb::ascii::toLower(b);
                ASSERT_EQ(vb::ascii::equalsIgnoringCase(a, b), folded) << "bytes " << x << " and " << y << " at " << at;
                b[at ? 0 : 1] ^= 0x20;  // the other letters spelt otherwise too
                ASSERT_EQ(vb::ascii::equalsIgnoringCase(a, b), folded) << "bytes " << x << " and " << y << " at " << at;
            }
        }
    }
}

// Text that may hold any character compares through the one folding: equalsIgnoringCase says
// what comparing the folded texts says, whether the texts are ASCII, begin so, or are not
// UTF-8 at all, and foldCase folds ASCII text as LCase does.
TEST(FoldedText, EqualsIgnoringCaseIsComparingTheFoldedTexts) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"Software", "SOFTWARE", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"@", "`", false},
        {"Zo\xC3\xAB", "ZO\xC3\x8B", true},                 // Zoë, ZOË
        {"Zo\xC3\xAB", "Zo\xC3\xAB" "s", false},
        {"Zo\xC3\xAB", "Zoe", false},
        {"\xC3\x89" "cole", "\xC3\xA9" "COLE", true},       // École, éCOLE
        {"NGUY\xE1\xBB\x84N", "Nguy\xE1\xBB\x85n", true},   // NGUYỄN, Nguyễn
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", true},  // ΟΔΟΣ, οδοσ
        {"a\xFF", "A\xFF", true},                           // bytes that are not UTF-8 pass as they are
        {"a\xFF", "A\xFE", false},
        {"x\xC3\xAB", "X\xC3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(vb::equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
        EXPECT_EQ(vb::foldCase(c.a) == vb::foldCase(c.b), c.equal) << c.a << " / " << c.b;
    }
    for (std::string_view ascii : {"", "Tessaline.LOG", "HKEY_LOCAL_MACHINE\\Software", "@[`{"})
        EXPECT_EQ(vb::foldCase(ascii), vb::LCase(ascii)) << ascii;
}
