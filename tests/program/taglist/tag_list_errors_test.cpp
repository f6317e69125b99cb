// TagList errors: no current item, refused tags and values, and the sources List gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>

#include "taglist/error_source.hpp"
#include "taglist/tag_list.hpp"
#include "vb_error_matchers.hpp"

namespace {

using taglist::TagList;
using testenv::expectVbError;

// Two items, the second one marked, so any cursor outside 1..2 names no current item.
constexpr const char* kText = "<A><1><*B><2>";

TagList listOf(int32_t index) {
    TagList list;
    list.setList(kText);
    list.setIndex(index);
    return list;
}

// Pairs the name shown by SCOPED_TRACE with the call under test.
struct Member {
    const char* name;
    std::function<void(TagList&)> call;
};

TEST(TagListErrors, MembersOnTheCurrentItemNeedOne) {
    const Member members[] = {
        {"Marked", [](TagList& l) { l.Marked(); }},
        {"MarkThisTag", [](TagList& l) { l.MarkThisTag(true); }},
        {"EditThisTag", [](TagList& l) { l.EditThisTag("x"); }},
        {"RemoveThisTag", [](TagList& l) { l.RemoveThisTag(); }},
        {"This", [](TagList& l) { l.This(); }},
        {"setThis", [](TagList& l) { l.setThis("x"); }},
        {"ThisTag", [](TagList& l) { l.ThisTag(); }},
        {"setThisTag", [](TagList& l) { l.setThisTag("x"); }},
        {"InsertTag", [](TagList& l) { l.InsertTag("x", "y"); }},
    };
    // Each member raises error 9 at cursor 0, at Count+1, at a negative cursor and at both int32
    // limits, and leaves the text and the cursor unchanged. InsertTag is among them because it
    // inserts after the current item.
    for (const Member& m : members) {
        for (const int32_t index : {0, 3, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
            SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(index));
            TagList list = listOf(index);
            expectVbError(9, [&] { m.call(list); }, "Tessaline", "Subscript out of range");
            EXPECT_EQ(list.List(), kText);
            EXPECT_EQ(list.Index(), index);
        }
    }
}

// A new list has no item at cursor 0, so InsertTag fails and adds nothing.
TEST(TagListErrors, InsertTagOnANewListFails) {
    TagList list;
    expectVbError(9, [&] { list.InsertTag("A", "1"); }, "Tessaline");
    EXPECT_EQ(list.Count(), 0);
}

TEST(TagListErrors, ItemOutOfRange) {
    TagList list = listOf(0);
    // Item accepts only positions 1..Count.
    for (const int32_t position : {0, 3, -1}) {
        expectVbError(9, [&] { list.Item(position); }, "Tessaline", "Subscript out of range");
    }
}

// FindNext and IncrementTag step the cursor first; a cursor that still stands before the
// first item then names no item, and the error reaches the caller with the cursor stepped.
TEST(TagListErrors, StepsThatLandBeforeTheFirstItemFail) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const Member findNext{"FindNext", [](TagList& l) { l.FindNext("A"); }};
    const Member incrementTag{"IncrementTag", [](TagList& l) { l.IncrementTag(); }};
    // The step happens before the failure: -1 becomes 0, -100 becomes -99, and kMin becomes kMin+1
    // without overflow. A stepped cursor of 0 fails even on empty text, while a step from 0 to 1
    // on empty text does not.
    const struct {
        const Member& member;
        const char* text;
        int32_t index;
        int32_t indexAfter;
    } cases[] = {
        {findNext, kText, -1, 0},
        {findNext, kText, -100, -99},
        {findNext, kText, kMin, kMin + 1},
        {findNext, "", -1, 0},
        {incrementTag, kText, -1, 0},
        {incrementTag, kText, -2, -1},
        {incrementTag, kText, kMin, kMin + 1},
        {incrementTag, "", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member.name) + " on \"" + c.text + "\" at " + std::to_string(c.index));
        TagList list;
        list.setList(c.text);
        list.setIndex(c.index);
        expectVbError(9, [&] { c.member.call(list); }, "Tessaline", "Subscript out of range");
        EXPECT_EQ(list.Index(), c.indexAfter);
        EXPECT_EQ(list.List(), c.text);
    }
}

// At the largest cursor the step itself raises error 6, and the cursor stays unchanged.
TEST(TagListErrors, IncrementTagAtTheLargestCursorOverflows) {
    TagList list = listOf(std::numeric_limits<int32_t>::max());
    expectVbError(6, [&] { list.IncrementTag(); }, "Tessaline", "Overflow");
    EXPECT_EQ(list.Index(), std::numeric_limits<int32_t>::max());
}

// A tag or value the text form could not give back unchanged is refused before anything
// changes.
TEST(TagListErrors, UnwritableTagsAndValuesRefused) {
    const struct {
        const char* source;
        std::function<void(TagList&)> call;
    } cases[] = {
        {"CAwk::InsertTag()", [](TagList& l) { l.InsertTag("a>b", "1"); }},
        {"CAwk::InsertTag()", [](TagList& l) { l.InsertTag("*a", "1"); }},
        {"CAwk::InsertTag()", [](TagList& l) { l.InsertTag("a", "1>"); }},
        {"CAwk::NewTag()", [](TagList& l) { l.NewTag("<a", "1"); }},
        {"CAwk::NewTag()", [](TagList& l) { l.NewTag("a", "<1"); }},
        {"CAwk::EditThisTag()", [](TagList& l) { l.EditThisTag("a>b<"); }},
        {"CAwk::This()", [](TagList& l) { l.setThis(">"); }},
        {"CAwk::ThisTag()", [](TagList& l) { l.setThisTag("*B"); }},
        {"CAwk::ThisTag()", [](TagList& l) { l.setThisTag("B<x>"); }},
    };
    // Each refusal raises error 5 under the source listed with the case, and the list and cursor
    // stay as they were. The rules match isWritableTag and isWritableValue: a tag may not start
    // with "*" or hold a bracket, and a value's brackets must pair in nested order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TagList list = listOf(1);
        expectVbError(5, [&] { c.call(list); }, c.source);
        EXPECT_EQ(list.List(), kText);
        EXPECT_EQ(list.Index(), 1);
    }
}

TEST(TagListErrors, RefusalSaysWhatWasRefused) {
    TagList list = listOf(1);
    try {
        list.EditThisTag("a>b");
        FAIL() << "nothing was raised";
    } catch (const vb::Error& e) {
        // The description quotes the refused text in double quotes.
        EXPECT_NE(e.description().find("\"a>b\""), std::string::npos) << e.description();
    }
}

TEST(TagListErrors, ReraisedUnderItsOwnSource) {
    // withErrorSource runs the callable and turns a bad_alloc into error 7 under the given source.
    expectVbError(7, [] { taglist::withErrorSource("CAwk::ParseLine()", []() -> int { throw std::bad_alloc(); }); },
                  "CAwk::ParseLine()", "Out of memory");
    // A raised error keeps its number and description but takes the outer source in place of the
    // inner one.
    expectVbError(13,
                  [] {
                      taglist::withErrorSource("CAwk::ClearCollections()",
                                               [] { vb::RaiseError(13, "Inner::Source", "Type mismatch"); });
                  },
                  "CAwk::ClearCollections()", "Type mismatch");
    // Without an error, the callable's result is passed through.
    EXPECT_EQ(taglist::withErrorSource("CAwk::ParseLine()", [] { return 42; }), 42);
}

}  // namespace
