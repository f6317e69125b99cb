#include "library.hpp"

#include "init_clients.hpp"
#include "myob_conn.hpp"
#include "myob_tables_impl.hpp"
#include "tag_views.hpp"
#include "workspace_tables.hpp"
#include "tessadeck/tessadeck.hpp"

namespace tessadeck {

const com::TypeLibrary& typeLibrary() {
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
        }};
    return library;
}

}  // namespace tessadeck
