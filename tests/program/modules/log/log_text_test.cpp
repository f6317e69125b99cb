// What a logged text looks like in the file: control characters, bidirectional controls and the
// backslash escaped, every other printable character as it was.

#include <gtest/gtest.h>

#include <string>

#include "log/log_text.hpp"

namespace {

using merrorhandler::EscapeLogText;

TEST(LogText, ControlCharactersAreEscapedAndPrintableTextKept) {
    using namespace std::string_literals;
    // The NUL case uses a std::string literal so the zero byte stays inside the text; "their
    // neighbours stay" puts the code points just outside each escaped range to pin the range ends.
    const struct {
        const char* name;
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain ASCII", "Connection OK: Smith & Co Path /data/x.dat", "Connection OK: Smith & Co Path /data/x.dat"},
        {"backslashes, doubled so no text imitates an escape", R"(C:\new\table.dat \x0A)",
         R"(C:\\new\\table.dat \\x0A)"},
        {"non-ASCII UTF-8", "Müller Ægir 東京 😀", "Müller Ægir 東京 😀"},
        {"CR LF", "Bob\r\n3/1/2004 1:00:00 PM - Started Tessaline.",
         R"(Bob\x0D\x0A3/1/2004 1:00:00 PM - Started Tessaline.)"},
        {"a lone LF", "a\nb", R"(a\x0Ab)"},
        {"tab, escape and bell", "a\tb\x1B[31mc\a", R"(a\x09b\x1B[31mc\x07)"},
        {"NUL", "a\0b"s, R"(a\x00b)"},
        {"DEL", "a\x7F", R"(a\x7F)"},
        {"C1 next-line control", "a\u0085b\u009Bc", R"(a\u0085b\u009Bc)"},
        {"line and paragraph separators", "a\u2028b\u2029c", R"(a\u2028b\u2029c)"},
        {"bidirectional embeddings and overrides", "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef",
         R"(a\u202Ab\u202Bc\u202Cd\u202De\u202Ef)"},
        {"bidirectional isolates", "a\u2066b\u2067c\u2068d\u2069e", R"(a\u2066b\u2067c\u2068d\u2069e)"},
        {"their neighbours stay", "a\u2027\u202F\u2065\u206Ab", "a\u2027\u202F\u2065\u206Ab"},
        {"no-break space stays", "a\u00A0b", "a\u00A0b"},
        {"a Latin-1 byte", "Ren\xE9", R"(Ren\xE9)"},
        {"a Latin-1 next-line byte", "a\x85" "b", R"(a\x85b)"},
        {"a cut-off sequence", "ab\xC3", R"(ab\xC3)"},
        {"an overlong encoding of LF", "a\xC0\x8A", R"(a\xC0\x8A)"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        // Names the failing case, since all cases share one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeLogText(c.text), c.logged);
    }
}

}  // namespace
