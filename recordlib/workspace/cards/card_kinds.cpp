/*
 * Maps a kind text to its category by exact comparison against the four kinds, otherwise
 * kUnknownKindCategory.
 */
#include "card_kinds.hpp"

namespace tessadeck::workspace {

int16_t categoryOfKind(const vb::Variant& kindText) {
    if (kindText.isString()) {
        for (const CardKind* kind : kCardKinds)
            if (kindText.str() == kind->text) return kind->category;
    }
    return kUnknownKindCategory;
}

}  // namespace tessadeck::workspace
