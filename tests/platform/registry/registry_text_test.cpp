// The .reg text: what a file says is what reads give back, and what writes produce is a file
// that says exactly that.

#include "temp_registry.hpp"

#include "vb/error.hpp"

#include <optional>

using registry::Registry;
using registry::Root;
using namespace std::string_literals;

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";

// Each read case holds the file text to write first, with an empty text meaning no file at all. It
// also holds the root, key and value name to ask for, and readValue's expected result, nullopt
// when the value is absent.
struct ReadCase {
    const char* label;
    std::string fileText;
    Root root;
    const char* key;
    const char* name;
    std::optional<std::string> expected;
};

std::string file(const std::string& body) { return kHeader + body; }

// Within quotes, a backslash escapes a backslash or a quote, and @ names the default value. Later
// sections and values win over earlier ones that match without case. =- deletes a value, and a
// section starting with - deletes a key with its subtree. The asked path may carry extra
// separators, and a byte-order mark, CR LF endings, lines starting with ; and blanks around = are
// accepted.
const ReadCase kReadCases[] = {
    {"escapes", file("[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Path\"=\"C:\\\\Program Files\\\\X \\\"q\\\"\"\n"),
     Root::LocalMachine, "Software\\A", "Path", "C:\\Program Files\\X \"q\""},
    {"escaped value name", file("[HKEY_CURRENT_USER\\A]\n\"a\\\\b \\\"c\\\"\"=\"v\"\n"),
     Root::CurrentUser, "A", "a\\b \"c\"", "v"},
    {"key and value names ignore case",
     file("[HKEY_LOCAL_MACHINE\\Software\\Varnholt Systems\\Tessaline]\n\"LastName\"=\"Acme\"\n"),
     Root::LocalMachine, "SOFTWARE\\varnholt SYSTEMS\\tessaline", "LASTNAME", "Acme"},
    {"root name ignores case", file("[hkey_local_machine\\A]\n\"v\"=\"x\"\n"), Root::LocalMachine, "a", "V", "x"},
    {"default value", file("[HKEY_LOCAL_MACHINE\\App Paths\\MYOBP.exe]\n@=\"C:\\\\MYOB\\\\MYOBP.exe\"\n"),
     Root::LocalMachine, "App Paths\\MYOBP.exe", "", "C:\\MYOB\\MYOBP.exe"},
    {"empty string", file("[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"\"\n"), Root::LocalMachine, "A", "v", ""},
    {"missing key", file("[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"\n"), Root::LocalMachine, "B", "v", std::nullopt},
    {"missing value", file("[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"\n"), Root::LocalMachine, "A", "w", std::nullopt},
    {"other root", file("[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"\n"), Root::CurrentUser, "A", "v", std::nullopt},
    {"no file", "", Root::LocalMachine, "A", "v", std::nullopt},
    {"extra slashes in the asked path", file("[HKEY_CLASSES_ROOT\\A\\B]\n\"v\"=\"x\"\n"),
     Root::ClassesRoot, "\\A\\\\B\\", "v", "x"},
    {"BOM, CRLF, comments and blanks",
     "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n; note\r\n[HKEY_CURRENT_USER\\A]\r\n  \"v\" = \"x y\"  \r\n",
     Root::CurrentUser, "A", "v", "x y"},
    {"hex(1) string with a line break",
     file("[HKEY_CURRENT_USER\\A]\n\"v\"=hex(1):61,00,0a,00,\\\n  e9,00,00,00\n"), Root::CurrentUser, "A", "v",
     "a\n\xC3\xA9"},
    {"later section and value win",
     file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n\n[HKEY_CURRENT_USER\\a]\n\"V\"=\"2\"\n"), Root::CurrentUser, "A",
     "v", "2"},
    {"value deletion", file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n\"v\"=-\n"), Root::CurrentUser, "A", "v",
     std::nullopt},
    {"key deletion", file("[HKEY_CURRENT_USER\\A\\B]\n\"v\"=\"1\"\n\n[-HKEY_CURRENT_USER\\A]\n"),
     Root::CurrentUser, "A\\B", "v", std::nullopt},
    {"UTF-8 text", file("[HKEY_CURRENT_USER\\Zo\xC3\xAB]\n\"n\"=\"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\"\n"),
     Root::CurrentUser, "Zo\xC3\xAB", "n", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
};

// gtest finds this PrintTo by argument lookup and prints the label, not the struct's bytes, when a
// case fails.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class ReadCases : public TempRegistryTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadCases, ReadGivesWhatTheFileSays) {
    const ReadCase& c = GetParam();
    // An empty text leaves the file unwritten, which is what the no file case needs.
    if (!c.fileText.empty()) writeFile(c.fileText);
    EXPECT_EQ(Registry(file_).readValue(c.root, c.key, c.name), c.expected);
}

// gtest case names may hold only letters, digits and underscores, so each other character of a
// label becomes an underscore: BOM, CRLF, comments and blanks becomes
// BOM__CRLF__comments_and_blanks. Labels must stay distinct after this.
INSTANTIATE_TEST_SUITE_P(Registry, ReadCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Every text a string value may hold survives a write and a fresh read of the file.
TEST_F(TempRegistryTest, StringValuesRoundTrip) {
    // The values cover the format's own quote, backslash, =, ;, [, ] and @, blanks at both ends,
    // each kind of line break, a tab, multibyte UTF-8 and a NUL. The NUL value is built with an
    // explicit length of 10, since the plain literal would end at the NUL.
    const std::string values[] = {
        "",           "plain",          "C:\\Program Files\\",  "\"quoted\"",        "\\\"",
        "  spaced  ", "=;[]@ and \"=\"", "line\nbreak\r\nend\r", "Zo\xC3\xAB \xF0\x9F\x98\x80", "tab\there",
        std::string("nul\0inside", 10),
    };
    Registry writer(file_);
    for (size_t i = 0; i < std::size(values); ++i)
        writer.writeValue(Root::CurrentUser, "Round\\Trip", "v" + std::to_string(i), values[i]);
    // A second handle reads the file afresh, so each value has to survive the written text.
    Registry reader(file_);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reader.readValue(Root::CurrentUser, "Round\\Trip", "v" + std::to_string(i)), values[i]) << i;
}

// Sections come out by root, in the order CLASSES_ROOT, CURRENT_USER, LOCAL_MACHINE, with parents
// ahead of children and siblings sorted. Each ancestor gets a section of its own even with no
// values, and each section ends with a blank line. Software keeps its first spelling though the
// third write says SOFTWARE, and values stay in write order. The default value is written as @,
// quotes and backslashes are escaped, and data with a line break becomes hex(1).
TEST_F(TempRegistryTest, WritesProduceTheExpectedText) {
    Registry reg(file_);
    reg.writeValue(Root::LocalMachine, "Software\\Varnholt Systems\\Tessaline", "Filters", "2");
    reg.writeValue(Root::LocalMachine, "software\\varnholt systems\\tessaline", "CompanyfilePath", "C:\\My \"Co\".myo");
    reg.writeValue(Root::LocalMachine, "SOFTWARE\\Microsoft", "", "default");
    reg.writeValue(Root::CurrentUser, "A", "multi", "a\nb");
    reg.writeValue(Root::ClassesRoot, "Tessadeck.X\\CLSID", "", "{1}");
    EXPECT_EQ(fileText(),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\Tessadeck.X]\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\Tessadeck.X\\CLSID]\n"
              "@=\"{1}\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\A]\n"
              "\"multi\"=hex(1):61,00,0a,00,62,00,00,00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\n"
              "@=\"default\"\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Varnholt Systems]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Varnholt Systems\\Tessaline]\n"
              "\"Filters\"=\"2\"\n"
              "\"CompanyfilePath\"=\"C:\\\\My \\\"Co\\\".myo\"\n"
              "\n");
}

// Values of types this registry does not write are kept as they were when the file is rewritten.
TEST_F(TempRegistryTest, OtherValueTypesSurviveRewritesAndAreNotStrings) {
    // The dword value and the hex(2) value continued over two lines are both kept, the latter
    // joined onto one line. The new string value follows them in the same section.
    writeFile(file("[HKEY_CURRENT_USER\\A]\n\"n\"=dword:00000001\n\"e\"=hex(2):25,00,\\\n  00,00\n"));
    Registry reg(file_);
    reg.writeValue(Root::CurrentUser, "A", "s", "x");
    EXPECT_EQ(fileText(), file("[HKEY_CURRENT_USER\\A]\n\"n\"=dword:00000001\n\"e\"=hex(2):25,00,00,00\n\"s\"=\"x\"\n\n"));
    // Reading a value that is not a string raises NotAString with source Registry instead of
    // returning its text.
    try {
        reg.readValue(Root::CurrentUser, "A", "N");
        FAIL() << "a dword read as a string";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), registry::err::NotAString);
        EXPECT_EQ(e.source(), "Registry");
    }
}

// A value continued over several lines is written back on one line, without the blanks that
// laid it out; a second rewrite then leaves that line exactly as it is (before, blanks ahead
// of a backslash followed by an empty line stayed at the end of the value, and the next read
// trimmed them off).
TEST_F(TempRegistryTest, ContinuedValuesAreRewrittenOnOneStableLine) {
    // Each case holds value lines under section A and the single line a rewrite should make of
    // them. In the last case the line ends with 1, a backslash, a blank and a backslash. Joining
    // the empty next line and dropping the blanks bares the first backslash, which then continues
    // onto the blank-led 2, giving dword:12.
    const struct {
        const char* label;
        std::string lines;
        std::string written;
    } cases[] = {
        {"indented continuation", "\"e\"=hex(2):25,00,\\\n  00,00\n", "\"e\"=hex(2):25,00,00,00\n"},
        {"blanks before the backslash", "\"e\"=hex(2):25,00, \t\\\n  00,00\n", "\"e\"=hex(2):25,00,00,00\n"},
        {"empty last line after blanks", "\"e\"=hex(2):25,00, \\\n\n", "\"e\"=hex(2):25,00,\n"},
        {"empty last line, CRLF", "\"e\"=hex(2):25,00, \\\r\n\r\n", "\"e\"=hex(2):25,00,\n"},
        {"backslash bared by an empty line continues", "\"e\"=dword:1\\ \\\n\n 2\n", "\"e\"=dword:12\n"},
    };
    // Writing to key B forces a rewrite that leaves A's values alone. The second rewrite must
    // leave everything before B's section byte for byte as the first one left it.
    for (const auto& c : cases) {
        writeFile(file("[HKEY_CURRENT_USER\\A]\n" + c.lines));
        Registry(file_).writeValue(Root::CurrentUser, "B", "v", "1");
        const std::string once = fileText();
        EXPECT_EQ(once, file("[HKEY_CURRENT_USER\\A]\n" + c.written + "\n[HKEY_CURRENT_USER\\B]\n\"v\"=\"1\"\n\n"))
            << c.label;
        Registry(file_).writeValue(Root::CurrentUser, "B", "v", "2");
        EXPECT_EQ(fileText().substr(0, once.find("[HKEY_CURRENT_USER\\B]")),
                  once.substr(0, once.find("[HKEY_CURRENT_USER\\B]")))
            << c.label;
    }
}

// Values the file holds in forms this registry does not write itself read back the same after
// an unrelated write has rewritten the file.
TEST_F(TempRegistryTest, ValuesSurviveAnUnrelatedRewrite) {
    // Each value is in a form the writer would not produce: a raw CR or NUL between quotes, bytes
    // that are not UTF-8, hex(1) with no terminating zero unit, and hex(1) with two of them. Only
    // the last zero unit is dropped, so that last read gives a followed by a NUL.
    const struct {
        const char* name;
        std::string line;
        std::string expected;
    } values[] = {
        {"cr", "\"cr\"=\"a\rb\"", "a\rb"},
        {"nul", "\"nul\"=\"a\0b\""s, "a\0b"s},
        {"latin1", "\"latin1\"=\"caf\xe9\"", "caf\xe9"},
        {"unterminated", "\"unterminated\"=hex(1):61,00", "a"},
        {"two terminators", "\"two terminators\"=hex(1):61,00,00,00,00,00", "a\0"s},
    };
    std::string text = file("[HKEY_CURRENT_USER\\A]\n");
    for (const auto& v : values) text += v.line + "\n";
    writeFile(text);
    Registry reg(file_);
    // This write to another key rewrites the file, section A included.
    reg.writeValue(Root::CurrentUser, "Other", "v", "x");
    // A fresh handle for each read makes every value come from the rewritten text.
    for (const auto& v : values) EXPECT_EQ(Registry(file_).readValue(Root::CurrentUser, "A", v.name), v.expected) << v.name;
}

// Each damaged case holds the file's text and the line number its error must name.
struct DamagedCase {
    const char* label;
    std::string fileText;
    int line;
};

const DamagedCase kDamagedCases[] = {
    {"no header", "[HKEY_CURRENT_USER\\A]\n", 1},
    {"other header", "REGEDIT4\n", 1},
    {"unknown root", file("[HKEY_NOWHERE\\A]\n"), 3},
    {"unclosed key", file("[HKEY_CURRENT_USER\\A\n"), 3},
    {"empty key name", file("[HKEY_CURRENT_USER\\A\\\\B]\n"), 3},
    {"value before any key", file("\"v\"=\"x\"\n"), 3},
    {"unclosed quote", file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\n"), 4},
    {"unescaped backslash", file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"C:\\Temp\"\n"), 4},
    {"text after the value", file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\" y\n"), 4},
    {"missing equals", file("[HKEY_CURRENT_USER\\A]\n\"v\" \"x\"\n"), 4},
    {"stray line", file("[HKEY_CURRENT_USER\\A]\nv=x\n"), 4},
    {"bad hex", file("[HKEY_CURRENT_USER\\A]\n\"v\"=hex(1):6g,00\n"), 4},
    {"odd-length hex(1)", file("[HKEY_CURRENT_USER\\A]\n\"v\"=hex(1):61\n"), 4},
    // No key path an operation can name holds a control character, and the byte 0x01 would
    // make "a\x01b" one key with "a\\b".
    {"control character in a key name", file("[HKEY_CURRENT_USER\\a\x01" "b]\n"), 3},
    {"tab in a key name", file("[HKEY_CURRENT_USER\\A]\n\n[HKEY_CURRENT_USER\\A\\x\ty]\n"), 5},
    {"control character in a deleted key name", file("[-HKEY_CURRENT_USER\\A\x1f]\n"), 3},
    // A quoted value holding a carriage return or NUL is rewritten as hex(1), which needs UTF-8:
    // the next write would lose such a value.
    {"carriage return in a value that is not UTF-8", file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"a\r\xff" "b\"\n"), 4},
    {"NUL in a value that is not UTF-8", file("[HKEY_CURRENT_USER\\A]\n\"v\"=\"\xc3\0\"\n"s), 4},
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

class DamagedCases : public TempRegistryTest, public ::testing::WithParamInterface<DamagedCase> {};

// A damaged file is reported with its name and line, and neither a read nor a write gets past it.
TEST_P(DamagedCases, AreReportedAndNeverOverwritten) {
    const DamagedCase& c = GetParam();
    writeFile(c.fileText);
    Registry reg(file_);
    // The description must name the quoted file path and the line, ending in a colon.
    const std::string where = "\"" + file_.string() + "\" is damaged at line " + std::to_string(c.line) + ":";
    // Reads, listings, writes and deletes all stop at the damage with DamagedFile and source
    // Registry.
    auto expectDamaged = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), registry::err::DamagedFile);
            EXPECT_EQ(e.source(), "Registry");
            EXPECT_NE(e.description().find(where), std::string::npos) << e.description();
        }
    };
    expectDamaged([&] { reg.readValue(Root::CurrentUser, "A", "v"); });
    expectDamaged([&] { reg.subkeys(Root::CurrentUser, "a"); });
    expectDamaged([&] { reg.writeValue(Root::CurrentUser, "A", "v", "new"); });
    expectDamaged([&] { reg.deleteKey(Root::CurrentUser, "A"); });
    // The bytes are unchanged, so neither the write nor the delete replaced the damaged file.
    EXPECT_EQ(fileText(), c.fileText);
}

// Uses the same naming as the read cases.
INSTANTIATE_TEST_SUITE_P(Registry, DamagedCases, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
