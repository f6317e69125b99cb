// The tag-list text and the list's cursor members. Input: a tag on the first line, a value on
// the second, the list text after. No text is refused, and after any edit the members accept,
// writing and reading the list keeps every item.

#include <limits>

#include "fuzz_support.hpp"
#include "taglist/tag_list.hpp"
#include "vb/error.hpp"

namespace {

using taglist::TagList;

// Runs an edit, which may only be refused with 5 (a text the form cannot hold), 6 (the
// cursor cannot move on) or 9 (no current item).
template <class Edit>
void tryEdit(Edit&& edit) {
    try {
        edit();
    } catch (const vb::Error& e) {
        fuzz::require(e.number() == 5 || e.number() == 6 || e.number() == 9, "an edit failed with another error");
    }
}

bool sameItems(const TagList& a, const TagList& b) {
    if (a.Count() != b.Count()) return false;
    for (int32_t i = 1; i <= a.Count(); ++i) {
        const auto x = a.Item(i), y = b.Item(i);
        if (x->Tag() != y->Tag() || x->Value() != y->Value() || x->Marked() != y->Marked()) return false;
    }
    return true;
}

}  // namespace

void fuzz::run(std::string_view input) {
    const std::vector<std::string_view> parts = splitLeadingLines(input, 3);
    if (parts.size() < 3) return;
    const std::string_view tag = parts[0], value = parts[1], text = parts[2];

    // Any text parses; a malformed one may give items the text form cannot hold (a value with
    // unbalanced brackets), which is what stored texts rely on, so only reading is checked.
    TagList list;
    list.setList(text);
    TagList reread;
    reread.setList(list.List());

    // Searching leaves the cursor on a match or just beyond the last item.
    list.Find(tag, std::string(value));
    fuzz::require(list.Index() >= 1 && list.Index() <= list.Count() + 1, "a search left the cursor astray");
    for (int32_t i = 0; i <= list.Count() + 1; ++i) list.FindNext(tag);

    // The editing members take only what the text form gives back unchanged: a list built and
    // edited through them reads back item for item.
    TagList edited;
    for (int32_t i = 1; i <= list.Count(); ++i) {
        const auto item = list.Item(i);
        tryEdit([&] {
            edited.NewTag(item->Tag(), item->Value());
            edited.setIndex(edited.Count());
            edited.MarkThisTag(item->Marked());
        });
    }
    for (int32_t i = 0; i <= edited.Count() + 1; ++i) {
        edited.setIndex(i);
        tryEdit([&] { edited.setThis(value); });
        tryEdit([&] { edited.setThisTag(tag); });
        tryEdit([&] { edited.MarkThisTag(i % 2 == 0); });
        tryEdit([&] { (void)edited.This(), (void)edited.ThisTag(), (void)edited.Marked(), (void)edited.NextTag(); });
    }
    edited.setIndex(1);
    tryEdit([&] { edited.InsertTag(tag, value); });
    tryEdit([&] { edited.NewTag(value, tag); });
    tryEdit([&] { edited.EditThisTag(tag); });
    edited.Remove(value);
    edited.setIndex(std::numeric_limits<int32_t>::max());
    tryEdit([&] { edited.IncrementTag(); });
    edited.setIndex(edited.Count());
    tryEdit([&] { edited.RemoveThisTag(); });

    TagList back;
    back.setList(edited.List());
    fuzz::require(sameItems(edited, back), "an edited list does not read back item for item");
}
