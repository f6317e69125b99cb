#pragma once
// The export's search for an Outlook contact that a new contact item duplicates: in the target
// folder, by the item's duplicate key (Accountants Office mode: User2; MYOB mode: User3, then
// FullName when User3 finds none), through the folder's Items.Find with the filter
// `[Key] = "value"`, every double quote of the value doubled.
//
// An empty key matches nothing: an item whose mapping left a key empty is never taken as the
// duplicate of a stored contact whose key is empty too (a contact the user made without a full
// name, or one whose own mapping stopped early). The search for that key is not made.

#include <string>

#include "com/create.hpp"

namespace transfer {

// The stored item that `item` duplicates in `items` (a folder's Items), or null. `lastSearch`
// receives each key value looked at, for the export's failure report. Raises what Find raises.
com::ComPtr<com::IDispatch> FindDuplicate(com::IDispatch& items, com::IDispatch& item, bool accountantsOffice,
                                          std::string& lastSearch);

}  // namespace transfer
