#include "state/globals.hpp"

namespace globals {

void ReleaseObjects() noexcept {
    // Per-row objects before their collections, the shared state last: the collections may hold
    // connections that the shared state's path opened.
    CurrentMYOBCard.reset();
    CurrentMYOBAddress.reset();
    DataFileInfoRec.reset();
    CurrentAOClient.reset();
    MYOBCardsColl.reset();
    MYOBAddressColl.reset();
    DataFileInfoColl.reset();
    AOClientsColl.reset();
    // The objects of the card being staged before the collections that staged it; the
    // collections before the tag collections and records whose connections they may share.
    CurrentCard.reset();
    CurrentTenant.reset();
    CurrentOwner.reset();
    CurrentTrades.reset();
    CurrentOther.reset();
    CurrentManager.reset();
    CardDeck.reset();
    TenantCards.reset();
    OwnerCards.reset();
    TradesCards.reset();
    OtherCards.reset();
    ManagersColl.reset();
    CompanyInfoRec.reset();
    PrefsTagList.reset();
    AddressTagsColl.reset();
    PhoneTagsColl.reset();
    // The library keeps its own references to the deck and the kind collections; letting go of
    // them here frees those objects now rather than while the library leaves the process.
    if (!ClientFactory.isNothing()) {
        try {
            com::ComPtr<com::IDispatch> none;
            ClientFactory->set_LyrCardDeck(none);
            ClientFactory->set_LyrTenantCards(none);
            ClientFactory->set_LyrOwnerCards(none);
            ClientFactory->set_LyrOtherCards(none);
            ClientFactory->set_LyrTradesCards(none);
        } catch (...) {
            // A component's failure while releasing is ignored.
        }
    }
    ClientFactory = nullptr;
}

}  // namespace globals
