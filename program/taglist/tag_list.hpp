#pragma once
// TagList: an ordered list of Tagette items, converted to and from the one-line tag-list
// text (tag_list_text.hpp), with a cursor (`Index`) and search, step and edit members that
// work on the current item, the item at `Index`. The program keeps the company preferences
// of a workspace in this form; it sets `List` and calls `Find`.
//
// The cursor is stored unchecked and may stand anywhere, 0 in a new list. Members that need
// a current item (`Marked`, `MarkThisTag`, `EditThisTag`, `RemoveThisTag`, `This`, `ThisTag`,
// `InsertTag`) and `Item` raise 9 "Subscript out of range" (source "Tessaline", as the ordered
// collection raises it) when there is none. Setting `List` never rejects a text; it raises only
// when memory runs out, with the source "CAwk::ClearCollections()" or "CAwk::ParseLine()".
//
// A tag or value given to an editing member that the text form could not give back unchanged
// (a bracket in a tag, a tag beginning with "*", unbalanced brackets in a value) is refused
// with 5 "Invalid procedure call or argument", the list left as it was, so that writing the
// list back and reading it again never loses or reshapes an item.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taglist/tagette.hpp"

namespace taglist {

// The source the runtime gives the errors it raises inside the program.
inline constexpr const char* kProgramErrorSource = "Tessaline";

class TagList {
public:
    // Replaces every item by the items `text` holds; `Index` keeps its value.
    void setList(std::string_view text);
    std::string List() const;

    int32_t NumberOfFields() const noexcept { return Count(); }
    int32_t Count() const noexcept { return static_cast<int32_t>(items_.size()); }

    // A new unmarked item directly after the current one; `Index` then points at it.
    void InsertTag(std::string_view tag, std::string_view value);
    // A new unmarked item at the end; `Index` unchanged.
    void NewTag(std::string_view tag, std::string_view value);

    // From the first item on, the first whose tag equals `tag` (and, when `value` is given,
    // whose value equals it), letter case ignored: its value, `Index` on it. When none
    // matches, the empty text with `Index` at Count + 1.
    std::string Find(std::string_view tag, const std::optional<std::string>& value = std::nullopt);
    // The next match of `tag` after the current item; from the first item once `Index` is
    // beyond Count. Repeated calls visit the matches in order, give the empty text once with
    // `Index` beyond Count, then start again. From an `Index` below 0 the step lands before
    // the first item: 9, with `Index` stepped.
    std::string FindNext(std::string_view tag);
    // Removes the first item whose tag equals `tag` (letter case ignored) as RemoveThisTag
    // does. False, with `Index` at Count + 1, when there is none.
    bool Remove(std::string_view tag);

    // Moves the cursor on by one: the tag of the new current item, or the empty text when
    // `Index` is now beyond Count. Raises 6 "Overflow" when `Index` cannot grow, and 9, with
    // `Index` stepped, when it still stands before the first item.
    std::string IncrementTag();
    // The tag of the item after the current one, or the empty text when there is none.
    std::string NextTag() const;

    bool Marked() const;
    void MarkThisTag(bool flag);
    void EditThisTag(std::string_view value);
    // Removes the current item; `Index` then moves back by one unless it was 1.
    void RemoveThisTag();
    std::string This() const;
    void setThis(std::string_view value);
    std::string ThisTag() const;
    void setThisTag(std::string_view tag);

    int32_t Index() const noexcept { return index_; }
    void setIndex(int32_t index) noexcept { index_ = index; }

    // The item at `position` (1 to Count), shared with the list.
    TagetteRef Item(int32_t position) const;

private:
    bool holds(int64_t position) const noexcept { return position >= 1 && position <= Count(); }
    Tagette& current() const;
    // Moves `Index` on from where it stands to the first match; 9 when it stands before the first item.
    std::string search(std::string_view tag, const std::optional<std::string>& value);

    std::vector<TagetteRef> items_;
    int32_t index_ = 0;
};

}  // namespace taglist
