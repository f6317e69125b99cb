/*
 * Checks an index against the runtime's ranges before it reaches a combo box, raising the
 * runtime's numbered errors, and turns saved text into a 16-bit number.
 */
#include "pages/list_choice.hpp"

#include <QComboBox>

#include "vb/error.hpp"
#include "vb/variant.hpp"

namespace pages {

namespace {
constexpr const char* kSource = "Tessaline";
}

void selectListIndex(QComboBox& list, int index) {
    // -1 passes this test because setCurrentIndex(-1) clears a combo box's selection.
    if (index < -1 || index >= list.count())
        vb::RaiseError(kInvalidPropertyValue, kSource, "Invalid property value");
    list.setCurrentIndex(index);
}

int listItemData(const QComboBox& list, int index) {
    if (index < 0 || index >= list.count())
        vb::RaiseError(kInvalidPropertyArrayIndex, kSource, "Invalid property array index");
    return list.itemData(index).toInt();
}

std::int16_t savedNumber(std::string_view text) {
    // Text the runtime does not call numeric gives 0 and raises nothing.
    if (!vb::isNumericText(text)) return 0;
    const vb::Variant asLong(vb::Variant(text).toLong());
    return asLong.toInteger();
}

}  // namespace pages
