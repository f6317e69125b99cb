/*
 * Appends text to an item's value, leaving its tag and mark unchanged.
 */
#include "taglist/tagette.hpp"

namespace taglist {

void Tagette::Append(std::string_view text) { value_.append(text); }

}  // namespace taglist
