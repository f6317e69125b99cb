/*
 * Builds the type library that the in-process server exports. It holds the library's name,
 * identity, version and locale, and one entry per public class. Each entry pairs a class identity
 * with the implementation type that makes its objects. Most record classes are listed next to
 * their collection class. Entries are grouped by table set: company file, workspace tags, cards,
 * card kinds, managers, company information and clients.
 */
#include "library.hpp"

#include "ao_clients_impl.hpp"
#include "init_clients.hpp"
#include "myob_conn.hpp"
#include "myob_tables_impl.hpp"
#include "tag_views.hpp"
#include "workspace_tables.hpp"
#include "card.hpp"
#include "card_deck.hpp"
#include "kinds.hpp"
#include "managers.hpp"
#include "company_info.hpp"
#include "tessadeck/tessadeck.hpp"

namespace tessadeck {

// The library is a function-local static, so by the language's rule it is built once, on the first
// call, even when threads call at the same time. Every later call returns the same object.
const com::TypeLibrary& typeLibrary() {
    // A public class needs an entry here as well as an implementation. A class left out has no
    // entry in the exported library.
    static const com::TypeLibrary library{
        kLibraryName,
        kLibraryId,
        kLibraryMajor,
        kLibraryMinor,
        kLibraryLocale,
        {
            com::classEntry<clsMYOBConn, MyobConnImpl>(),
            com::classEntry<clsCards, myob::CardsRecord>(),
            com::classEntry<clsCardsColl, myob::CardsCollection>(),
            com::classEntry<clsAddress, myob::AddressRecord>(),
            com::classEntry<clsAddressColl, myob::AddressCollection>(),
            com::classEntry<clsDataFileInformation, myob::DataFileInformationRecord>(),
            com::classEntry<clsDataFileInformationColl, myob::DataFileInformationCollection>(),
            com::classEntry<clsInitClients, InitClientsImpl>(),
            com::classEntry<clsAddressTags, workspace::AddressTagsRecord>(),
            com::classEntry<clsAddressTagsColl, workspace::AddressTagsCollection>(),
            com::classEntry<clsPhoneTags, workspace::PhoneTagsRecord>(),
            com::classEntry<clsPhoneTagsColl, workspace::PhoneTagsCollection>(),
            com::classEntry<clsCAddress, workspace::CAddressItem>(),
            com::classEntry<clsCAddressColl, workspace::CAddressCollection>(),
            com::classEntry<clsCPhone, workspace::CPhoneItem>(),
            com::classEntry<clsCPhoneColl, workspace::CPhoneCollection>(),
            com::classEntry<clsLyrCard, workspace::CardImpl>(),
            com::classEntry<clsLyrCardColl, workspace::CardDeckImpl>(),
            com::classEntry<clsLyrOther, workspace::OtherKind>(),
            com::classEntry<clsLyrOtherColl, workspace::OtherKindCollection>(),
            com::classEntry<clsLyrOwner, workspace::OwnerKind>(),
            com::classEntry<clsLyrOwnerColl, workspace::OwnerKindCollection>(),
            com::classEntry<clsLyrTenant, workspace::TenantKind>(),
            com::classEntry<clsLyrTenantColl, workspace::TenantKindCollection>(),
            com::classEntry<clsLyrTrades, workspace::TradesKind>(),
            com::classEntry<clsLyrTradesColl, workspace::TradesKindCollection>(),
            com::classEntry<clsLyrManager, workspace::ManagerRecord>(),
            com::classEntry<clsLyrManagerColl, workspace::ManagerCollection>(),
            com::classEntry<clsCompanyInfo, workspace::CompanyInfoImpl>(),
            com::classEntry<clsAOClients, ao::ClientsRecord>(),
            com::classEntry<clsAOClientsColl, ao::ClientsCollection>(),
        }};
    return library;
}

}  // namespace tessadeck
