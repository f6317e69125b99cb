#include "workspace/load_workspace_objects.hpp"

#include <memory>

#include "com/create.hpp"
#include "state/globals.hpp"
#include "taglist/tag_list.hpp"
#include "tessadeck/tessadeck.hpp"

namespace workspace {

namespace {

// A new object of the library's class `Coclass`, asked for `Interface`.
template <class Interface, class Coclass>
com::ComPtr<Interface> make() {
    return com::createInstance<Interface>(Coclass::clsid);
}

// The shared state's reference setters take the object as a plain automation object.
com::ComPtr<com::IDispatch> shared(const com::ComPtr<com::IDispatch>& object) { return object; }

}  // namespace

void LoadWorkspaceObjects() {
    using namespace globals;

    ClientFactory->let_databaseName(WorkspacePath);

    CurrentManager = make<_clsLyrManager, clsLyrManager>();
    ManagersColl = make<_clsLyrManagerColl, clsLyrManagerColl>();
    ManagersColl->Refresh();

    CurrentCard = make<_clsLyrCard, clsLyrCard>();
    CardDeck = make<_clsLyrCardColl, clsLyrCardColl>();
    auto deck = shared(CardDeck);
    ClientFactory->set_LyrCardDeck(deck);

    CurrentTenant = make<_clsLyrTenant, clsLyrTenant>();
    TenantCards = make<_clsLyrTenantColl, clsLyrTenantColl>();
    auto tenants = shared(TenantCards);
    ClientFactory->set_LyrTenantCards(tenants);

    CurrentOwner = make<_clsLyrOwner, clsLyrOwner>();
    OwnerCards = make<_clsLyrOwnerColl, clsLyrOwnerColl>();
    auto owners = shared(OwnerCards);
    ClientFactory->set_LyrOwnerCards(owners);

    CurrentOther = make<_clsLyrOther, clsLyrOther>();
    OtherCards = make<_clsLyrOtherColl, clsLyrOtherColl>();
    auto others = shared(OtherCards);
    ClientFactory->set_LyrOtherCards(others);

    CurrentTrades = make<_clsLyrTrades, clsLyrTrades>();
    TradesCards = make<_clsLyrTradesColl, clsLyrTradesColl>();
    auto trades = shared(TradesCards);
    ClientFactory->set_LyrTradesCards(trades);

    AddressTagsColl = make<_clsAddressTagsColl, clsAddressTagsColl>();
    PhoneTagsColl = make<_clsPhoneTagsColl, clsPhoneTagsColl>();
    CompanyInfoRec = make<_clsCompanyInfo, clsCompanyInfo>();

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
