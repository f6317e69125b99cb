/*
 * Checks splitCommandLine against a table. Blanks and tabs separate arguments. Quotes group text
 * and join it to adjacent text, and a doubled quote inside quotes gives a literal quote.
 * Backslashes are literal except before a quote, where each pair becomes one backslash and an odd
 * one escapes the quote. An unclosed quote runs to the end, and shell metacharacters stay plain
 * text.
 */
#include <gtest/gtest.h>

#include "shell/shell_open.hpp"

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheSystemsConvention) {
    struct Case {
        const char* line;
        Args expected;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  a   b  ", {"a", "b"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(x"a b"y)", {"xa by"}},
        {R"("")", {""}},
        {R"("a ""quoted"" word")", {R"(a "quoted" word)"}},
        {R"(C:\Program Files\x)", {R"(C:\Program)", R"(Files\x)"}},
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("unterminated arg)", {"unterminated arg"}},
        {"; rm -rf / | $(x)", {";", "rm", "-rf", "/", "|", "$(x)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::splitCommandLine(c.line), c.expected) << c.line;
}

}  // namespace
