/*
 * Builds the program-wide workspace objects over the file at globals::WorkspacePath and shares the
 * deck and kind collections with the record library's shared state. makeShared pairs each current
 * object with a new collection and hands that collection to ClientFactory through a setter chosen
 * by member pointer. LoadWorkspaceObjects sets the database name before creating anything, so each
 * object opens that file, and refreshes the collections only after every object and the default
 * features are in place.
 */
#include "workspace/load_workspace_objects.hpp"

#include <memory>

#include "com/create.hpp"
#include "state/globals.hpp"
#include "taglist/tag_list.hpp"
#include "tessadeck/tessadeck.hpp"

namespace workspace {

namespace {

// The current object and the collection of the deck or a kind, made anew; the collection is
// also the record library's shared reference (`share`).
template <class ItemClass, class CollClass, class Item, class Coll>
void makeShared(com::ComPtr<Item>& current, com::ComPtr<Coll>& collection,
                void (_clsInitClients::*share)(com::ComPtr<com::IDispatch>&)) {
    current = com::createInstance<Item>(ItemClass::clsid);
    collection = com::createInstance<Coll>(CollClass::clsid);
    // The setter takes a non-const reference to a dispatch pointer, so the collection is first
    // held in a named local of that type.
    com::ComPtr<com::IDispatch> shared = collection;
    (*globals::ClientFactory.get().*share)(shared);
}

}  // namespace

void LoadWorkspaceObjects() {
    using namespace globals;

    ClientFactory->let_databaseName(WorkspacePath);

    CurrentManager = com::createInstance<_clsLyrManager>(clsLyrManager::clsid);
    ManagersColl = com::createInstance<_clsLyrManagerColl>(clsLyrManagerColl::clsid);
    ManagersColl->Refresh();

    makeShared<clsLyrCard, clsLyrCardColl>(CurrentCard, CardDeck, &_clsInitClients::set_LyrCardDeck);
    makeShared<clsLyrTenant, clsLyrTenantColl>(CurrentTenant, TenantCards, &_clsInitClients::set_LyrTenantCards);
    makeShared<clsLyrOwner, clsLyrOwnerColl>(CurrentOwner, OwnerCards, &_clsInitClients::set_LyrOwnerCards);
    makeShared<clsLyrOther, clsLyrOtherColl>(CurrentOther, OtherCards, &_clsInitClients::set_LyrOtherCards);
    makeShared<clsLyrTrades, clsLyrTradesColl>(CurrentTrades, TradesCards, &_clsInitClients::set_LyrTradesCards);

    AddressTagsColl = com::createInstance<_clsAddressTagsColl>(clsAddressTagsColl::clsid);
    PhoneTagsColl = com::createInstance<_clsPhoneTagsColl>(clsPhoneTagsColl::clsid);
    CompanyInfoRec = com::createInstance<_clsCompanyInfo>(clsCompanyInfo::clsid);

    PrefsTagList = std::make_shared<taglist::TagList>();
    // CompanyInfoRec must already exist here, because its Preferences text is what the tag list
    // parses.
    PrefsTagList->setList(CompanyInfoRec->get_Preferences());
    ClientFactory->let_DefaultFeatures(PrefsTagList->Find(kClientTagsItem));

    AddressTagsColl->Refresh();
    PhoneTagsColl->Refresh();
    CardDeck->Refresh();
    TenantCards->Refresh();
    OwnerCards->Refresh();
    OtherCards->Refresh();
    TradesCards->Refresh();
}

}  // namespace workspace
