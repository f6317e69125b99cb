// The text form: what the parser makes of well-formed and malformed texts, what writing
// gives back, and which tags and values the form can hold.

#include "taglist/tag_list_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using taglist::isWritableTag;
using taglist::isWritableValue;
using taglist::parseTagListText;
using taglist::Tagette;
using taglist::TagetteRef;
using taglist::writeTagListText;

constexpr const char* kSeededPreferences = "<RPTMONTH><7><RPTYEAR><1><MYOBDSN><SBA><MYOBUSR><><MYOBPWD><>";

// A plain copy of a parsed item, so that whole lists compare with == and print as [tag]=[value],
// with "*" for a marked item.
struct Item {
    std::string tag;
    std::string value;
    bool marked = false;
    bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << (i.marked ? "*" : "") << "[" << i.tag << "]=[" << i.value << "]";
}

// Copies the tag, value and mark of each parsed item, keeping their order.
std::vector<Item> itemsOf(const std::vector<TagetteRef>& parsed) {
    std::vector<Item> out;
    for (const TagetteRef& t : parsed) out.push_back({t->Tag(), t->Value(), t->Marked()});
    return out;
}

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Item> items;
    std::string written;  // what writing the parsed items gives
};

// Built once and shared by both parse tests.
const std::vector<ParseCase>& parseCases() {
    // These cases show how the parser works. Text outside brackets is dropped, a stray ">" opens a
    // tag, and only the first "*" is a marker. Brackets inside a value nest. A value never closed
    // keeps its tag but loses its characters, while a tag never closed drops its item. A "<"
    // inside a tag ends the tag and starts the value, so the value then swallows the closing ">".
    // Blanks and letter case are kept.
    static const std::vector<ParseCase> cases = {
        {"empty text", "", {}, ""},
        {"seeded preferences",
         kSeededPreferences,
         {{"RPTMONTH", "7"}, {"RPTYEAR", "1"}, {"MYOBDSN", "SBA"}, {"MYOBUSR", ""}, {"MYOBPWD", ""}},
         kSeededPreferences},
        {"blanks around and between items", "  <A><1>  <B><2> ", {{"A", "1"}, {"B", "2"}}, "<A><1><B><2>"},
        {"letter case kept", "<rptMonth><Seven>", {{"rptMonth", "Seven"}}, "<rptMonth><Seven>"},
        {"marked item", "<*A><1><B><2>", {{"A", "1", true}, {"B", "2"}}, "<*A><1><B><2>"},
        {"only the first marker is taken", "<**A><1>", {{"*A", "1", true}}, "<**A><1>"},
        {"marked empty tag", "<*><v>", {{"", "v", true}}, "<*><v>"},
        {"nested group stays in the value", "<A><x<y>z>", {{"A", "x<y>z"}}, "<A><x<y>z>"},
        {"deeper nesting", "<A><<<b>>c><B><>", {{"A", "<<b>>c"}, {"B", ""}}, "<A><<<b>>c><B><>"},
        {"value never closed loses its characters", "<A><12", {{"A", ""}}, "<A><>"},
        {"nested value never closed", "<A><x<y>", {{"A", ""}}, "<A><>"},
        {"only a tag", "<A>", {{"A", ""}}, "<A><>"},
        {"only a marked tag keeps its marker, unmarked", "<*A>", {{"*A", ""}}, "<*A><>"},
        {"item then a bare tag", "<A><1><B>", {{"A", "1"}, {"B", ""}}, "<A><1><B><>"},
        {"tag never closed", "<AB", {}, ""},
        {"tag never closed after an item", "<A><1><B", {{"A", "1"}}, "<A><1>"},
        {"empty tag", "<><v>", {{"", "v"}}, "<><v>"},
        {"stray closing bracket opens a tag", ">A><1>", {{"A", "1"}}, "<A><1>"},
        {"stray closing bracket after an item", "<A><1>>", {{"A", "1"}}, "<A><1>"},
        {"text between tag and value dropped", "<A>junk<1>", {{"A", "1"}}, "<A><1>"},
        {"opening bracket closes a tag", "<A<1>>", {{"A", "1>"}}, "<A><1>>"},
        {"text outside items dropped", "x<A><1>y<B><2>z", {{"A", "1"}, {"B", "2"}}, "<A><1><B><2>"},
        {"same tag twice", "<T><1><t><2>", {{"T", "1"}, {"t", "2"}}, "<T><1><t><2>"},
        {"UTF-8 text", "<Größe><Zürich «x»>", {{"Größe", "Zürich «x»"}}, "<Größe><Zürich «x»>"},
        {"blanks inside tag and value kept", "< A >< 1 >", {{" A ", " 1 "}}, "< A >< 1 >"},
    };
    return cases;
}

TEST(TagListText, ParsesAndWritesBack) {
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<TagetteRef> parsed = parseTagListText(c.text);
        EXPECT_EQ(itemsOf(parsed), c.items);
        EXPECT_EQ(writeTagListText(parsed), c.written);
    }
}

// Once written, a text comes back unchanged through another round, unless the parser made a
// value the form cannot hold (a tag closed by "<" takes the value's closing bracket in).
TEST(TagListText, WrittenTextIsStable) {
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        bool writable = true;
        // Only values are checked. A tag such as "*A" from "<**A>" still comes back, because the
        // writer puts the marker in front of it.
        for (const Item& i : c.items) writable = writable && isWritableValue(i.value);
        if (writable) {
            EXPECT_EQ(writeTagListText(parseTagListText(c.written)), c.written);
        } else {
            EXPECT_NE(writeTagListText(parseTagListText(c.written)), c.written);
        }
    }
}

// The parser sets no delimiters on any item.
TEST(TagListText, ParsedItemsHaveNoDelimiters) {
    for (const TagetteRef& t : parseTagListText("<A><1><*B><2>")) {
        EXPECT_EQ(t->FieldDelim(), "");
        EXPECT_EQ(t->TextDelim(), "");
    }
}

// The writer uses only the tag, the value and the mark.
TEST(TagListText, WritingIgnoresDelimiters) {
    auto item = std::make_shared<Tagette>();
    item->setTag("A");
    item->setValue("1");
    item->setFieldDelim(",");
    item->setTextDelim("\"");
    EXPECT_EQ(writeTagListText({item}), "<A><1>");
}

TEST(TagListText, WritableTags) {
    const struct {
        std::string tag;
        bool writable;
    } cases[] = {
        {"", true},     {"RPTMONTH", true}, {"a b", true},  {"A*", true}, {"Größe", true},
        {"*A", false},  {"*", false},       {"A<", false},  {"A>B", false}, {"<>", false},
    };
    // A tag is writable unless it starts with "*" or holds either bracket. A "*" anywhere else, an
    // empty tag, blanks and non-ASCII letters are all fine.
    for (const auto& c : cases) EXPECT_EQ(isWritableTag(c.tag), c.writable) << c.tag;
}

TEST(TagListText, WritableValues) {
    const struct {
        std::string value;
        bool writable;
    } cases[] = {
        {"", true},      {"7", true},     {"*x", true},    {"x<y>z", true}, {"<<b>>c", true},
        {"<>", true},    {"<a><b>", true}, {"<", false},   {">", false},    {"a>b", false},
        {"><", false},   {"<<a>", false},  {"a>b<", false},
    };
    // A value is writable when each ">" closes an earlier "<" and every "<" is closed, so "<>" and
    // "<a><b>" pass while "><" and "<<a>" fail. A leading "*" is fine, since the marker is read
    // only in tags.
    for (const auto& c : cases) EXPECT_EQ(isWritableValue(c.value), c.writable) << c.value;
}

TEST(TagListText, WritableItemsReadBackUnchanged) {
    const std::vector<Item> items = {
        {"", ""}, {"A", "x<y>z", true}, {"Größe", "<<b>>c"}, {"x", "*", true}, {"a b", " 1 "},
    };
    std::vector<TagetteRef> refs;
    for (const Item& i : items) {
        // Guards that the fixture holds only items that pass both checks, so that a failed round
        // trip points at the parser or the writer.
        ASSERT_TRUE(isWritableTag(i.tag) && isWritableValue(i.value)) << i;
        auto t = std::make_shared<Tagette>();
        t->setTag(i.tag);
        t->setValue(i.value);
        t->setMarked(i.marked);
        refs.push_back(t);
    }
    // Writing these items and parsing the result gives back every tag, value and mark unchanged.
    EXPECT_EQ(itemsOf(parseTagListText(writeTagListText(refs))), items);
}

}  // namespace
