#pragma once
// The one-line text form of a tag list, and its parser.
//
// A well-formed text is a run of items with nothing between them. An item is "<", an
// optional "*" (the item is marked), the tag, ">", then "<", the value, ">". A value may
// hold bracket groups nested to any depth as long as they balance; they stay in the value
// character for character. There is no escape. Tags and values keep their letter case.
// Example: "<RPTMONTH><7><*NOTE><x<y>z>" holds RPTMONTH = 7 and the marked NOTE = x<y>z.
//
// The parser never rejects a text; stored texts rely on exactly what it makes of them:
// - either bracket opens a tag between items and either closes one: a stray ">" opens like "<";
// - text between items, and text between a tag and its value's opening bracket, is dropped;
// - an item whose tag and value are both closed joins the list, even with an empty tag;
// - an item whose tag was closed but whose value never was joins with an empty value,
//   unmarked, its tag as written (a leading "*" kept); the value's characters are lost;
// - a tag never closed gives no item.
// The brackets and the marker are ASCII, and no byte of a multi-byte UTF-8 character is, so
// working byte by byte is the same as working character by character.

#include <string>
#include <string_view>
#include <vector>

#include "taglist/tagette.hpp"

namespace taglist {

inline constexpr char kOpenBracket = '<';
inline constexpr char kCloseBracket = '>';
inline constexpr char kMarker = '*';

// The items `text` holds, in order (new objects, FieldDelim and TextDelim empty).
std::vector<TagetteRef> parseTagListText(std::string_view text);

// The text form of `items`: "<", "*" when marked, the tag, "><", the value, ">" for each
// item, nothing between them; the empty text for no items.
std::string writeTagListText(const std::vector<TagetteRef>& items);

// Whether a tag or a value reads back unchanged once written: a tag holds no bracket and
// does not begin with the marker; a value's brackets balance, none closing more than are open.
bool isWritableTag(std::string_view tag) noexcept;
bool isWritableValue(std::string_view value) noexcept;

}  // namespace taglist
