#include "workspace/load_workspace_objects.hpp"

#include <memory>

#include "com/create.hpp"
#include "state/globals.hpp"
#include "taglist/tag_list.hpp"
#include "tessadeck/tessadeck.hpp"

namespace workspace {

void LoadWorkspaceObjects() {
    using namespace globals;

    ClientFactory->let_databaseName(WorkspacePath);

    CurrentManager = com::createInstance<_clsLyrManager>(clsLyrManager::clsid);
    ManagersColl = com::createInstance<_clsLyrManagerColl>(clsLyrManagerColl::clsid);
    ManagersColl->Refresh();

    CurrentCard = com::createInstance<_clsLyrCard>(clsLyrCard::clsid);
    CardDeck = com::createInstance<_clsLyrCardColl>(clsLyrCardColl::clsid);
    com::ComPtr<com::IDispatch> deck = CardDeck;
    ClientFactory->set_LyrCardDeck(deck);

    CurrentTenant = com::createInstance<_clsLyrTenant>(clsLyrTenant::clsid);
    TenantCards = com::createInstance<_clsLyrTenantColl>(clsLyrTenantColl::clsid);
    com::ComPtr<com::IDispatch> tenants = TenantCards;
    ClientFactory->set_LyrTenantCards(tenants);

    CurrentOwner = com::createInstance<_clsLyrOwner>(clsLyrOwner::clsid);
    OwnerCards = com::createInstance<_clsLyrOwnerColl>(clsLyrOwnerColl::clsid);
    com::ComPtr<com::IDispatch> owners = OwnerCards;
    ClientFactory->set_LyrOwnerCards(owners);

    CurrentOther = com::createInstance<_clsLyrOther>(clsLyrOther::clsid);
    OtherCards = com::createInstance<_clsLyrOtherColl>(clsLyrOtherColl::clsid);
    com::ComPtr<com::IDispatch> others = OtherCards;
    ClientFactory->set_LyrOtherCards(others);

    CurrentTrades = com::createInstance<_clsLyrTrades>(clsLyrTrades::clsid);
    TradesCards = com::createInstance<_clsLyrTradesColl>(clsLyrTradesColl::clsid);
    com::ComPtr<com::IDispatch> trades = TradesCards;
    ClientFactory->set_LyrTradesCards(trades);

    AddressTagsColl = com::createInstance<_clsAddressTagsColl>(clsAddressTagsColl::clsid);
    PhoneTagsColl = com::createInstance<_clsPhoneTagsColl>(clsPhoneTagsColl::clsid);
    CompanyInfoRec = com::createInstance<_clsCompanyInfo>(clsCompanyInfo::clsid);

    PrefsTagList = std::make_shared<taglist::TagList>();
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
