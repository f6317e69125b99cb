#pragma once
// The runtime's rules for a list's selection and item data, and for a saved list position,
// as the connection page restores and reads its lists.

#include <cstdint>
#include <string_view>

class QComboBox;

namespace pages {

inline constexpr int kInvalidPropertyValue = 380;       // "Invalid property value"
inline constexpr int kInvalidPropertyArrayIndex = 381;  // "Invalid property array index"

// Selects the entry at `index` (from 0); -1 clears the selection. Any other index outside the
// list raises 380.
void selectListIndex(QComboBox& list, int index);

// The item data of the entry at `index`; an index outside the list (-1 too) raises 381.
int listItemData(const QComboBox& list, int index);

// A saved position or value: the text converted to a 32-bit and then a 16-bit integer (halves
// to even) when the runtime calls it numeric, else 0. A number that does not fit raises 6.
std::int16_t savedNumber(std::string_view text);

}  // namespace pages
