#pragma once
// The staged card's packed fields: several values held in one workspace text, comma-separated.
// The read phases pack them and the contact mapping unpacks them, both through this module:
//   Identification      1 the card type (a client's code), 2 the card's identification (a
//                       client's web address), 3 the web address
//   AccountBSB          1 the change-control stamp (a client's fixed 0000), 2 the identifier
//                       letters (a client's business structure)
//   an address Country  1 the state (a client's whole region), 2 the country
//
// Form: the fields joined by ",", each with every "\" written "\\" and every "," written "\,",
// so any field may hold commas and reads back exactly. A field holding neither packs to itself:
// fields without them pack to the same text as fields joined by plain commas always did.
//
// Reading: the text splits at each "," that no "\" escapes; a "\" stands for the character after
// it, and one at the very end for itself. Every text unpacks, whatever wrote it.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace transfer::packed {

inline constexpr char kSeparator = ',';
inline constexpr char kEscape = '\\';

std::string pack(std::initializer_list<std::string_view> fields);

// Field `number` (from 1) of `packed`; empty when the text has fewer fields (or number is 0).
std::string field(std::string_view packed, std::size_t number);

}  // namespace transfer::packed
