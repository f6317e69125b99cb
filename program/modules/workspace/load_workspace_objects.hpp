#pragma once
// Loads the program-wide workspace objects (state/globals.hpp) over the workspace that
// CreateWorkSpace built, in this order:
//
//   1. ClientFactory.databaseName = globals::WorkspacePath (every object below opens that file);
//   2. CurrentManager and ManagersColl, ManagersColl refreshed;
//   3-7. for each pair CurrentCard and CardDeck, CurrentTenant and TenantCards, CurrentOwner and
//      OwnerCards, CurrentOther and OtherCards, CurrentTrades and TradesCards: both, then
//      ClientFactory.LyrCardDeck (LyrTenantCards, ...) = the collection;
//   8. AddressTagsColl, PhoneTagsColl and CompanyInfoRec (which reads the row when created);
//   9. PrefsTagList, a new tag list over CompanyInfoRec's Preferences;
//  10. ClientFactory.DefaultFeatures = the preferences item "CLIENTTAGS" ("" when there is
//      none, as in a freshly seeded workspace);
//  11. refreshes AddressTagsColl, PhoneTagsColl, CardDeck, TenantCards, OwnerCards, OtherCards
//      and TradesCards.
//
// Each assignment replaces (and releases) the object a variable held before, so a second
// Connect replaces every object. No error trap: an error stops the loading at its step and
// passes to the caller unchanged; the objects created so far stay assigned.

namespace workspace {

inline constexpr const char* kClientTagsItem = "CLIENTTAGS";

void LoadWorkspaceObjects();

}  // namespace workspace
