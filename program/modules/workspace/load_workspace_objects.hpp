#pragma once
// Loads the program-wide workspace objects (state/globals.hpp) over the workspace that
// CreateWorkSpace built, in this order:
//
//   1. ClientFactory.databaseName = globals::WorkspacePath (every object created below opens
//      that file);
//   2. CurrentManager and ManagersColl, ManagersColl refreshed;
//   3. CurrentCard and CardDeck; ClientFactory.LyrCardDeck = CardDeck;
//   4. CurrentTenant and TenantCards; ClientFactory.LyrTenantCards = TenantCards;
//   5. CurrentOwner and OwnerCards; ClientFactory.LyrOwnerCards = OwnerCards;
//   6. CurrentOther and OtherCards; ClientFactory.LyrOtherCards = OtherCards;
//   7. CurrentTrades and TradesCards; ClientFactory.LyrTradesCards = TradesCards;
//   8. AddressTagsColl, PhoneTagsColl and CompanyInfoRec (which reads the row when created);
//   9. PrefsTagList, a new tag list over CompanyInfoRec's Preferences;
//  10. ClientFactory.DefaultFeatures = the value of the preferences item "CLIENTTAGS" ("" when
//      there is none, as in a freshly seeded workspace);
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
