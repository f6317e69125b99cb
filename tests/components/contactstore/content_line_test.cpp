/*
 * Tests the vCard content-line helpers: escaping text and undoing it, splitting on unescaped
 * separators, folding long lines, parsing a line into group, name, parameters and value, and
 * Base64 round trips. Each case feeds fixed input to one helper and checks its output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contactstore/content_line.hpp"
#include "vb/utf8.hpp"

namespace contactstore::vcard {
namespace {

TEST(TextEscaping, EscapesAndUndoesEverySpecialCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"a,b", "a\\,b"},
        {"a;b", "a\\;b"},
        {"back\\slash", "back\\\\slash"},
        {"line1\nline2", "line1\\nline2"},
        {"\\n is not a newline", "\\\\n is not a newline"},
        {"trailing\\", "trailing\\\\"},
        {"\"quoted\": yes", "\"quoted\": yes"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(escapeText(text), escaped) << text;
        EXPECT_EQ(unescapeText(escaped), text) << escaped;
    }
    // Unescaping also takes an upper-case \N as a newline and an escaped colon, while an unknown
    // escape such as \x is kept as written.
    EXPECT_EQ(unescapeText("a\\Nb\\:c\\xd"), "a\nb:c\\xd");  // other writers' forms
}

TEST(TextEscaping, SplitsOnlyAtUnescapedSeparators) {
    // The escaped ';' stays escaped inside its field, and the trailing ";;" yields two empty
    // fields.
    EXPECT_EQ(splitUnescaped("a\\;b;c;;", ';'), (std::vector<std::string>{"a\\;b", "c", "", ""}));
    // "\\\\" is an escaped backslash, so the ';' after it is a real separator.
    EXPECT_EQ(splitUnescaped("x\\\\;y", ';'), (std::vector<std::string>{"x\\\\", "y"}));
}

TEST(LineFolding, KeepsLinesWithin75OctetsWithoutSplittingCharacters) {
    // Characters of one, two, three and four UTF-8 bytes, so that some fold point would fall
    // inside a multibyte character unless foldLine avoids it.
    for (const char* unit : {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        std::string logical = "NOTE:";
        while (logical.size() < 400) logical += unit;
        const std::string folded = foldLine(logical);
        std::string unfolded;
        std::size_t pos = 0;
        bool first = true;
        // "<=" takes in the last segment, which has no CRLF after it: there end equals the size,
        // and pos becomes size + 2, ending the loop.
        while (pos <= folded.size()) {
            std::size_t end = folded.find("\r\n", pos);
            if (end == std::string::npos) end = folded.size();
            const std::string physical = folded.substr(pos, end - pos);
            EXPECT_LE(physical.size(), 75u);
            EXPECT_TRUE(vb::utf8::isValid(physical)) << "split character in: " << physical;
            if (!first) {
                ASSERT_EQ(physical.front(), ' ');
            }
            unfolded += first ? physical : physical.substr(1);
            first = false;
            pos = end + 2;
        }
        EXPECT_EQ(unfolded, logical);
    }
    // A line of exactly 75 octets needs no fold.
    EXPECT_EQ(foldLine(std::string(75, 'x')), std::string(75, 'x'));
}

TEST(ContentLines, ParsesGroupNameParametersAndValue) {
    auto line = parseContentLine("item1.tel;type=\"work,voice\";PREF=1:+61 2 9999", "raw");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->group, "item1");
    EXPECT_EQ(line->name, "TEL");
    // params keeps the raw text, with its leading ';' and its quotes; types() splits the quoted
    // list and upper-cases it.
    EXPECT_EQ(line->params, ";type=\"work,voice\";PREF=1");
    EXPECT_EQ(line->value, "+61 2 9999");
    EXPECT_EQ(line->types(), (std::vector<std::string>{"WORK", "VOICE"}));
    EXPECT_EQ(line->physical, "raw");

    // A colon inside a quoted parameter does not end the name part, and any later colon belongs to
    // the value.
    auto quotedColon = parseContentLine("X-A;LABEL=\"a:b\":v:w", "");
    ASSERT_TRUE(quotedColon);
    EXPECT_EQ(quotedColon->value, "v:w");

    // Bare parameters without '=' count as types.
    auto bare = parseContentLine("TEL;HOME;FAX:1", "");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->types(), (std::vector<std::string>{"HOME", "FAX"}));

    for (const char* bad : {"no colon here", ":value", "NA ME:x", "N;", ".N:x"}) {
        EXPECT_FALSE(parseContentLine(bad, "")) << bad;
    }
}

TEST(Base64, RoundTripsAnyBytes) {
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                    std::string("\r\n\0\x7F", 4)}) {
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    }
    EXPECT_FALSE(decodeBase64("not*base64"));
}

}  // namespace
}  // namespace contactstore::vcard
