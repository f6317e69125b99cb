#pragma once
// The export's search for an Outlook contact that a new contact item duplicates: in the target folder, by the item's
// duplicate key (Accountants Office mode: User2; MYOB mode: User3, then FullName when User3 finds none), through the
// folder's Items.Find with the filter `[Key] = "value"`, every double quote of the value doubled, and Items.FindNext
// for the further matches.
//
// One card, one contact: a contact this transfer has already saved for one card is never another card's duplicate, so
// cards whose keys collide (User3 repeats every thousand contact numbers; companies share a contact person's FullName)
// each keep a contact of their own. Among the matches of one key that are left, the first in the folder's order is
// taken unless one is plainly the card's own: first one whose User1 (the card's identification) is the new item's and
// not empty, then one whose key value is the new item's exactly (letter case included, since the store matches without
// regard to it), then the first. A key that finds only contacts already saved counts as finding none, so the next key
// is tried. A contact made by hand (no User1..User3) matches by FullName as any other.
//
// An empty key matches nothing, and is not searched for: an item whose mapping left a key empty is never taken as the
// duplicate of a stored contact whose key is empty too (a contact the user made without a full name, or one whose own
// mapping stopped early).

#include <string>

#include "com/create.hpp"

namespace transfer {

// Sets `items` (a folder's Items, held for the whole export) to pass over, in every later search, the contacts saved
// through it (see above), by the store's index alone. Raises what the store raises.
void PassOverSavedContacts(com::IDispatch& items);

// The stored item that `item` duplicates in `items` (a folder's Items that passes over its own saves), or null.
// `lastSearch` receives each key value looked at, for the export's failure report. Raises what Find, FindNext and the
// property reads raise.
com::ComPtr<com::IDispatch> FindDuplicate(com::IDispatch& items, com::IDispatch& item, bool accountantsOffice,
                                          std::string& lastSearch);

}  // namespace transfer
