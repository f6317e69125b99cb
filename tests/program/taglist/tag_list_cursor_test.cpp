// TagList: setting and reading List, the cursor, search, step and edit members.

#include "taglist/tag_list.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using taglist::TagList;

// Five pairs in a fixed order, two of them with empty values; the tests below count these pairs
// and index into them by position.
constexpr const char* kSeededPreferences = "<RPTMONTH><7><RPTYEAR><1><MYOBDSN><SBA><MYOBUSR><><MYOBPWD><>";

// Positions are 1-based in every test, so the default cursor of 0 stands before the first item.
TagList listOf(const std::string& text, int32_t index = 0) {
    TagList list;
    list.setList(text);
    list.setIndex(index);
    return list;
}

// A default list has no items, writes back as empty text and keeps its cursor at 0.
TEST(TagListState, NewListIsEmptyWithCursorAtZero) {
    TagList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.NumberOfFields(), 0);
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(list.List(), "");
}

// Item(3) is the third pair in the text, which shows that item positions start at 1; Count and
// NumberOfFields agree.
TEST(TagListState, SeededPreferencesRoundTrip) {
    TagList list = listOf(kSeededPreferences);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.NumberOfFields(), 5);
    EXPECT_EQ(list.List(), kSeededPreferences);
    EXPECT_EQ(list.Item(3)->Tag(), "MYOBDSN");
    EXPECT_EQ(list.Item(3)->Value(), "SBA");
    EXPECT_FALSE(list.Item(3)->Marked());
}

// setList replaces every item but leaves the cursor alone, even when the cursor (3) then passes
// the end of one item or of none.
TEST(TagListState, SettingListReplacesItemsAndKeepsTheCursor) {
    TagList list = listOf("<A><1><B><2><C><3>", 3);
    list.setList("<D><4>");
    EXPECT_EQ(list.List(), "<D><4>");
    EXPECT_EQ(list.Index(), 3);
    list.setList("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.List(), "");
    EXPECT_EQ(list.Index(), 3);
}

// setIndex does no range check, so every int32 value reads back unchanged; errors come only from
// members that need a current item (TagListErrors).
TEST(TagListState, CursorIsStoredUnchecked) {
    TagList list = listOf("<A><1>");
    for (const int32_t i : {-7, 0, 1, 2, 99, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        list.setIndex(i);
        EXPECT_EQ(list.Index(), i);
    }
}

// Item hands out the stored item itself, so edits through it show up in List; a marked item is
// written with "*" before its tag.
TEST(TagListState, ItemIsSharedWithTheList) {
    TagList list = listOf("<A><1><B><2>");
    list.Item(2)->Append("0");
    list.Item(1)->setMarked(true);
    EXPECT_EQ(list.List(), "<*A><1><B><20>");
}

// Find: from the first item; value and position after the search.
TEST(TagListSearch, Find) {
    // Each case gives the text, the tag searched for, an optional value, the expected result and
    // the cursor left behind.
    const struct {
        std::string text;
        std::string tag;
        std::optional<std::string> value;
        std::string result;
        int32_t index;
    } cases[] = {
        {kSeededPreferences, "CLIENTTAGS", std::nullopt, "", 6},
        {kSeededPreferences, "RPTMONTH", std::nullopt, "7", 1},
        {kSeededPreferences, "rptyear", std::nullopt, "1", 2},
        {kSeededPreferences, "MYOBUSR", std::nullopt, "", 4},
        {kSeededPreferences, "MYOBDSN", "sba", "SBA", 3},
        {kSeededPreferences, "MYOBDSN", "other", "", 6},
        {"<T><a><T><b>", "t", "B", "b", 2},
        {"<T><a><T><>", "T", "", "", 2},
        {"<*T><a>", "T", std::nullopt, "a", 1},
        {"<*T><a>", "*T", std::nullopt, "", 2},
        {"", "T", std::nullopt, "", 1},
    };
    // Tags and values match regardless of letter case, and the stored value is returned. With no
    // match the result is "" and the cursor is Count+1 (6 for five items, 1 for none). The marker
    // is not part of the tag, so "T" finds "<*T>" and "*T" finds nothing. A match with an empty
    // value also returns "", and only the cursor tells it apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.tag);
        // Every starting cursor, whether negative, inside the list or past the end, gives the same
        // outcome, because Find always starts from the first item.
        for (const int32_t start : {-3, 0, 2, 50}) {
            TagList list = listOf(c.text, start);
            EXPECT_EQ(list.Find(c.tag, c.value), c.result);
            EXPECT_EQ(list.Index(), c.index);
        }
    }
}

// Trace from cursor 0: the first step finds item 1, the next skips U and lands on 3, and then
// nothing is left, giving "" at 4 (Count+1). From 4 the search starts over at item 1.
TEST(TagListSearch, FindNextVisitsMatchesThenEmptyOnceThenStartsAgain) {
    TagList list = listOf("<T><1><U><x><t><2>");
    const std::pair<std::string, int32_t> expected[] = {{"1", 1}, {"2", 3}, {"", 4}, {"1", 1}, {"2", 3}};
    for (const auto& [value, index] : expected) {
        EXPECT_EQ(list.FindNext("T"), value);
        EXPECT_EQ(list.Index(), index);
    }
}

// Find leaves the cursor on its match at 2, so FindNext goes on from there to 3.
TEST(TagListSearch, FindNextGoesOnFromFind) {
    TagList list = listOf("<A><1><T><2><T><3>");
    EXPECT_EQ(list.Find("T"), "2");
    EXPECT_EQ(list.FindNext("T"), "3");
    EXPECT_EQ(list.Index(), 3);
}

// From the cursor at 0 the step lands on the first item; a cursor further back steps and then
// has no item to look at (TagListErrors).
TEST(TagListSearch, FindNextFromZeroStartsAtTheFirstItem) {
    // On an empty list the step to 1 finds no item, yet it returns "" without raising an error.
    TagList list = listOf("<T><1><T><2>", 0);
    EXPECT_EQ(list.FindNext("T"), "1");
    EXPECT_EQ(list.Index(), 1);
    TagList empty = listOf("", 0);
    EXPECT_EQ(empty.FindNext("T"), "");
    EXPECT_EQ(empty.Index(), 1);
}

// From cursor 1 with no match the cursor ends at 3, which is Count+1.
TEST(TagListSearch, FindNextWithoutMatchLeavesCursorBeyondTheEnd) {
    TagList list = listOf("<A><1><B><2>", 1);
    EXPECT_EQ(list.FindNext("Z"), "");
    EXPECT_EQ(list.Index(), 3);
    TagList empty;
    EXPECT_EQ(empty.FindNext("Z"), "");
    EXPECT_EQ(empty.Index(), 1);
}

TEST(TagListSearch, Remove) {
    const struct {
        std::string text;
        std::string tag;
        bool removed;
        std::string after;
        int32_t index;
    } cases[] = {
        {"<A><1><B><2><C><3>", "A", true, "<B><2><C><3>", 1},
        {"<A><1><B><2><C><3>", "b", true, "<A><1><C><3>", 1},
        {"<A><1><B><2><C><3>", "C", true, "<A><1><B><2>", 2},
        {"<A><1><B><><B><3>", "B", true, "<A><1><B><3>", 1},  // an empty value is found too
        {"<*A><1>", "A", true, "", 1},
        {"<A><1><B><2>", "Z", false, "<A><1><B><2>", 3},
        {"", "Z", false, "", 1},
    };
    // The start cursor is 2, but Remove deletes the first item with a matching tag (case and
    // marker ignored) and returns true. The cursor then goes to one before the removed position
    // but not below 1: removing item 3 leaves 2, and removing item 1 or 2 leaves 1. With no match
    // the result is false and the cursor ends at Count+1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.tag);
        TagList list = listOf(c.text, 2);
        EXPECT_EQ(list.Remove(c.tag), c.removed);
        EXPECT_EQ(list.List(), c.after);
        EXPECT_EQ(list.Index(), c.index);
    }
}

// Each call steps the cursor by one and returns the tag found there. Past the end it returns ""
// and keeps stepping without raising an error.
TEST(TagListStep, IncrementTagWalksTheItems) {
    TagList list = listOf("<A><1><B><2>");
    const std::pair<std::string, int32_t> expected[] = {{"A", 1}, {"B", 2}, {"", 3}, {"", 4}};
    for (const auto& [tag, index] : expected) {
        EXPECT_EQ(list.IncrementTag(), tag);
        EXPECT_EQ(list.Index(), index);
    }
}

// On an empty list the step to 1 returns "" and raises no error.
TEST(TagListStep, IncrementTagFromZeroGivesTheFirstTag) {
    TagList list = listOf("<A><1>", 0);
    EXPECT_EQ(list.IncrementTag(), "A");
    EXPECT_EQ(list.Index(), 1);
    TagList empty = listOf("", 0);
    EXPECT_EQ(empty.IncrementTag(), "");
    EXPECT_EQ(empty.Index(), 1);
}

// NextTag reads the tag at Index+1 without moving. A negative cursor, or one at or past Count,
// gives ""; even at the largest int32 it neither raises an error nor overflows.
TEST(TagListStep, NextTagLooksWithoutMoving) {
    const struct {
        int32_t index;
        std::string tag;
    } cases[] = {
        {0, "A"}, {1, "B"}, {2, ""}, {3, ""}, {-1, ""}, {-5, ""}, {std::numeric_limits<int32_t>::max(), ""},
    };
    for (const auto& c : cases) {
        TagList list = listOf("<A><1><B><2>", c.index);
        EXPECT_EQ(list.NextTag(), c.tag) << c.index;
        EXPECT_EQ(list.Index(), c.index);
    }
}

// The read members use the item at the cursor (2, which is B). EditThisTag and setThis replace the
// value, and brackets in it are written as given. The mark is held apart from the tag, so
// setThisTag("Z") keeps the mark just set. No member here moves the cursor.
TEST(TagListEdit, CurrentItemReadAndWritten) {
    TagList list = listOf("<A><1><*B><2>", 2);
    EXPECT_TRUE(list.Marked());
    EXPECT_EQ(list.This(), "2");
    EXPECT_EQ(list.ThisTag(), "B");
    list.MarkThisTag(false);
    list.EditThisTag("x<y>");
    list.setIndex(1);
    list.MarkThisTag(true);
    list.setThis("");
    list.setThisTag("Z");
    EXPECT_EQ(list.List(), "<*Z><><B><x<y>>");
    EXPECT_EQ(list.Index(), 1);
}

// InsertTag adds an unmarked item right after the current one and moves the cursor onto it: 1
// becomes 2, and at the last item 3 becomes 4. An empty value is accepted.
TEST(TagListEdit, InsertTagGoesAfterTheCurrentItem) {
    TagList list = listOf("<*A><1><B><2>", 1);
    list.InsertTag("X", "9");
    EXPECT_EQ(list.List(), "<*A><1><X><9><B><2>");
    EXPECT_EQ(list.Index(), 2);
    EXPECT_FALSE(list.Marked());
    list.setIndex(3);
    list.InsertTag("Y", "");
    EXPECT_EQ(list.List(), "<*A><1><X><9><B><2><Y><>");
    EXPECT_EQ(list.Index(), 4);
}

// NewTag appends at the end and leaves the cursor where it is, so it works on a new list at cursor
// 0, where InsertTag fails. Both an empty tag and a bracketed value are accepted.
TEST(TagListEdit, NewTagAppendsWithoutMovingTheCursor) {
    TagList list;
    list.NewTag("A", "1");
    list.NewTag("", "<x>");
    EXPECT_EQ(list.List(), "<A><1><><<x>>");
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(list.Count(), 2);
}

TEST(TagListEdit, RemoveThisTag) {
    const struct {
        int32_t index;
        std::string after;
        int32_t indexAfter;
    } cases[] = {{1, "<B><2><C><3>", 1}, {2, "<A><1><C><3>", 1}, {3, "<A><1><B><2>", 2}};
    // The cursor follows the same rule as in Remove: removing 1 or 2 leaves 1, and removing 3
    // leaves 2.
    for (const auto& c : cases) {
        TagList list = listOf("<A><1><B><2><C><3>", c.index);
        list.RemoveThisTag();
        EXPECT_EQ(list.List(), c.after) << c.index;
        EXPECT_EQ(list.Index(), c.indexAfter) << c.index;
    }
    // Removing the only item leaves an empty list with the cursor still at 1.
    TagList single = listOf("<A><1>", 1);
    single.RemoveThisTag();
    EXPECT_EQ(single.Count(), 0);
    EXPECT_EQ(single.Index(), 1);
}

// After the first item is removed, cursor 1 names the former second item, B.
TEST(TagListEdit, RemoveThisTagAtTheFirstItemLeavesTheFormerSecondCurrent) {
    TagList list = listOf("<A><1><B><2><C><3>", 1);
    list.RemoveThisTag();
    EXPECT_EQ(list.Index(), 1);
    EXPECT_EQ(list.ThisTag(), "B");
}

// A new item has an empty tag, value and delimiters and no mark. Append adds to the end of the
// value, and appending "" changes nothing. The delimiters are stored on their own and never enter
// the value.
TEST(TagetteItem, NewItemAndItsMembers) {
    taglist::Tagette t;
    EXPECT_EQ(t.Tag(), "");
    EXPECT_EQ(t.Value(), "");
    EXPECT_FALSE(t.Marked());
    EXPECT_EQ(t.FieldDelim(), "");
    EXPECT_EQ(t.TextDelim(), "");
    t.setValue("ab");
    t.Append("c");
    t.Append("");
    t.setFieldDelim(",");
    t.setTextDelim("'");
    EXPECT_EQ(t.Value(), "abc");
    EXPECT_EQ(t.FieldDelim(), ",");
    EXPECT_EQ(t.TextDelim(), "'");
}

}  // namespace
