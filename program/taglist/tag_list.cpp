/*
 * Each TagList member that needs a current item goes through current(), which raises 9 when the
 * cursor names no item, and the searches share one loop that walks the cursor forward. Editing
 * members check a tag or value with the text-form rules before changing anything, so a refused
 * call leaves the list untouched. Errors from parsing or clearing are raised again under a fixed
 * source name.
 */
#include "taglist/tag_list.hpp"

#include <limits>

#include "taglist/error_source.hpp"
#include "taglist/tag_list_text.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace taglist {
namespace {

void requireWritableTag(std::string_view tag, const char* source) {
    if (!isWritableTag(tag)) {
        vb::RaiseError(vb::err::InvalidCall, source,
                       "The tag \"" + std::string(tag) +
                           "\" cannot be kept in a tag list: it holds an angle bracket or begins with \"*\".");
    }
}

void requireWritableValue(std::string_view value, const char* source) {
    if (!isWritableValue(value)) {
        vb::RaiseError(vb::err::InvalidCall, source,
                       "The value \"" + std::string(value) +
                           "\" cannot be kept in a tag list: its angle brackets do not balance.");
    }
}

void setValue(Tagette& item, std::string_view value, const char* source) {
    requireWritableValue(value, source);
    item.setValue(std::string(value));
}

// Both checks run before the item is made, so a refusal adds nothing to the list.
TagetteRef newItem(std::string_view tag, std::string_view value, const char* source) {
    requireWritableTag(tag, source);
    requireWritableValue(value, source);
    auto item = std::make_shared<Tagette>();
    item->setTag(std::string(tag));
    item->setValue(std::string(value));
    return item;
}

}  // namespace

void TagList::setList(std::string_view text) {
    // The old items go first, so if parsing then runs out of memory the list is left empty.
    withErrorSource("CAwk::ClearCollections()", [&] { items_.clear(); });
    if (text.empty()) return;
    items_ = withErrorSource("CAwk::ParseLine()", [&] { return parseTagListText(text); });
}

std::string TagList::List() const { return writeTagListText(items_); }

void TagList::InsertTag(std::string_view tag, std::string_view value) {
    // Called only to raise 9 when there is no current item.
    current();
    // With a 1-based cursor, inserting at begin() + Index puts the item after the current one: at
    // Index 2 of 3 items it becomes item 3, and Index becomes 3.
    items_.insert(items_.begin() + index_, newItem(tag, value, "CAwk::InsertTag()"));
    ++index_;
}

void TagList::NewTag(std::string_view tag, std::string_view value) {
    items_.push_back(newItem(tag, value, "CAwk::NewTag()"));
}

std::string TagList::search(std::string_view tag, const std::optional<std::string>& value) {
    // A miss leaves the cursor at Count + 1, where the loop ends.
    while (index_ <= Count()) {
        // A cursor before the first item names no item: 9, as the collection raises it.
        const Tagette& item = current();
        // With no value given, only the tag has to match.
        if (vb::equalsIgnoringCase(item.Tag(), tag) && (!value || vb::equalsIgnoringCase(item.Value(), *value))) {
            return item.Value();
        }
        ++index_;
    }
    return {};
}

std::string TagList::Find(std::string_view tag, const std::optional<std::string>& value) {
    // Find always starts from the first item, whatever the cursor held.
    index_ = 1;
    return search(tag, value);
}

std::string TagList::FindNext(std::string_view tag) {
    // Beyond the end the search starts over. Anywhere else the cursor steps on by one; from a
    // cursor below 0 the step still names no item, and the search raises 9. The cursor is
    // at most Count here, so the step cannot overflow.
    if (index_ > Count()) {
        index_ = 1;
    } else {
        ++index_;
    }
    return search(tag, std::nullopt);
}

bool TagList::Remove(std::string_view tag) {
    index_ = 1;
    search(tag, std::nullopt);
    // search leaves the cursor beyond Count when nothing matched, so holds() fails exactly on a
    // miss.
    if (!holds(index_)) return false;
    RemoveThisTag();
    return true;
}

std::string TagList::IncrementTag() {
    // At the largest int32_t the step would overflow, so 6 is raised first, with the cursor
    // unchanged.
    if (index_ == std::numeric_limits<int32_t>::max()) vb::raise(vb::err::Overflow, kProgramErrorSource);
    ++index_;
    // Beyond the end there is no tag; before the first item there is no item either, and
    // current() raises 9.
    return index_ > Count() ? std::string() : current().Tag();
}

std::string TagList::NextTag() const {
    // Widened to 64 bits so that a cursor at the int32_t maximum does not overflow when stepped.
    const int64_t next = int64_t{index_} + 1;
    return holds(next) ? items_[static_cast<size_t>(next - 1)]->Tag() : std::string();
}

Tagette& TagList::current() const {
    if (!holds(index_)) vb::raise(vb::err::SubscriptOutOfRange, kProgramErrorSource);
    return *items_[static_cast<size_t>(index_ - 1)];
}

bool TagList::Marked() const { return current().Marked(); }

void TagList::MarkThisTag(bool flag) { current().setMarked(flag); }

void TagList::EditThisTag(std::string_view value) { setValue(current(), value, "CAwk::EditThisTag()"); }

void TagList::RemoveThisTag() {
    current();
    // current() has already checked the cursor, so the erase position is in range.
    items_.erase(items_.begin() + (index_ - 1));
    // Removing item 3 leaves Index at 2; removing item 1 leaves it at 1, now on the former second
    // item, or on no item once the list is empty.
    if (index_ > 1) --index_;
}

std::string TagList::This() const { return current().Value(); }

void TagList::setThis(std::string_view value) { setValue(current(), value, "CAwk::This()"); }

std::string TagList::ThisTag() const { return current().Tag(); }

void TagList::setThisTag(std::string_view tag) {
    // The current item is looked up before the tag is checked, so a missing item raises 9 ahead of
    // 5.
    Tagette& item = current();
    requireWritableTag(tag, "CAwk::ThisTag()");
    item.setTag(std::string(tag));
}

TagetteRef TagList::Item(int32_t position) const {
    if (!holds(position)) vb::raise(vb::err::SubscriptOutOfRange, kProgramErrorSource);
    return items_[static_cast<size_t>(position - 1)];
}

}  // namespace taglist
