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
    PrefsTagList.reset();
    AddressTagsColl.reset();
    PhoneTagsColl.reset();
    ClientFactory = nullptr;
}

}  // namespace globals
