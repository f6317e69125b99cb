/*
 * Parses the tag-list text with a three-state machine that counts bracket depth over the whole
 * text, and writes items back in the same form. The two checks tell whether a tag or value would
 * read back unchanged once written.
 */
#include "taglist/tag_list_text.hpp"

#include <algorithm>

namespace taglist {
namespace {

enum class ParseState { BetweenItems, InTag, AfterTag };

bool isBracket(char c) noexcept { return c == kOpenBracket || c == kCloseBracket; }

}  // namespace

std::vector<TagetteRef> parseTagListText(std::string_view text) {
    std::vector<TagetteRef> items;
    ParseState state = ParseState::BetweenItems;
    // Bracket depth over the whole text: a ">" at depth 0 does not lower it further. Only the
    // depth tells a value's own brackets (depth 1) from nested ones.
    int64_t depth = 0;
    std::string tag;
    std::string value;
    TagetteRef current;

    for (const char c : text) {
        if (c == kOpenBracket) {
            ++depth;
        } else if (c == kCloseBracket && depth > 0) {
            --depth;
        }

        // Characters that are not brackets go to the tag or the value by state; between items they
        // are dropped.
        if (!isBracket(c)) {
            if (state == ParseState::InTag) {
                tag += c;
            } else if (state == ParseState::AfterTag) {
                value += c;
            }
            continue;
        }

        switch (state) {
            case ParseState::BetweenItems:
                // Any bracket here starts a new item, so a stray ">" opens one just as "<" does.
                current = std::make_shared<Tagette>();
                tag.clear();
                value.clear();
                state = ParseState::InTag;
                break;
            case ParseState::InTag:
                // Any bracket ends the tag, so a "<" inside a tag closes it too.
                current->setTag(tag);
                state = ParseState::AfterTag;
                break;
            case ParseState::AfterTag:
                // Trace for "<A><7>": "<" gives depth 1 and InTag; ">" gives depth 0 and sets tag
                // A; "<" gives depth 1 and clears value; "7" joins the value; ">" gives depth 0
                // and closes the item with value 7.
                if (c == kOpenBracket && depth == 1) {
                    // The value's own opening bracket: whatever came since the tag is dropped.
                    value.clear();
                } else if (c == kCloseBracket && depth == 0) {
                    current->setValue(value);
                    // The marker is stripped only when the value closes, so an item whose value
                    // never closes keeps "*" in its tag.
                    if (!tag.empty() && tag.front() == kMarker) {
                        current->setTag(tag.substr(1));
                        current->setMarked(true);
                    }
                    items.push_back(std::move(current));
                    // A fresh object with an empty tag, so the check after the loop adds nothing
                    // once every item has closed.
                    current = std::make_shared<Tagette>();
                    state = ParseState::BetweenItems;
                } else {
                    value += c;
                }
                break;
        }
    }

    // A tag closed without a value closed after it: the item as it stood at the tag.
    if (current && !current->Tag().empty()) {
        items.push_back(std::move(current));
    }
    return items;
}

std::string writeTagListText(const std::vector<TagetteRef>& items) {
    std::string text;
    for (const TagetteRef& item : items) {
        text += kOpenBracket;
        if (item->Marked()) text += kMarker;
        text += item->Tag();
        text += kCloseBracket;
        text += kOpenBracket;
        text += item->Value();
        text += kCloseBracket;
    }
    return text;
}

bool isWritableTag(std::string_view tag) noexcept {
    // A leading marker would be read back as a mark and dropped from the tag.
    if (!tag.empty() && tag.front() == kMarker) return false;
    return std::ranges::none_of(tag, isBracket);
}

bool isWritableValue(std::string_view value) noexcept {
    int64_t depth = 0;
    for (const char c : value) {
        if (c == kOpenBracket) {
            ++depth;
        } else if (c == kCloseBracket) {
            // A ">" with nothing open would close the value early when read back.
            if (depth == 0) return false;
            --depth;
        }
    }
    return depth == 0;
}

}  // namespace taglist
