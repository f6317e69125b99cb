/*
 * Writes the default rows of a new workspace through the record library and then lets the seeding
 * objects go. SeedWorkspace first points ClientFactory at the new file. It then fills the two tag
 * collections from the fixed tag arrays in order, adds one manager built from the name and
 * password held in globals, and writes the company row. ReleaseSeedingObjects empties the same
 * five globals, and CreateWorkSpace also calls it when seeding stops half-way.
 */
#include "workspace/seed_workspace.hpp"

#include "com/create.hpp"
#include "state/globals.hpp"
#include "state/program_settings.hpp"
#include "tessadeck/tessadeck.hpp"

namespace workspace {

void SeedWorkspace() {
    // Every library object created from here on opens the new file.
    globals::ClientFactory->let_databaseName(globals::WorkspacePath);

    globals::AddressTagsColl = com::createInstance<_clsAddressTagsColl>(clsAddressTagsColl::clsid);
    globals::PhoneTagsColl = com::createInstance<_clsPhoneTagsColl>(clsPhoneTagsColl::clsid);
    for (const char* text : kAddressTags) {
        auto tag = com::createInstance<_clsAddressTags>(clsAddressTags::clsid);
        tag->let_AddressTagString(vb::Variant(text));
        tag->let_Locked(vb::Variant(kTagLocked));
        globals::AddressTagsColl->Add(tag);
    }
    for (const char* text : kPhoneTags) {
        auto tag = com::createInstance<_clsPhoneTags>(clsPhoneTags::clsid);
        tag->let_PhoneTagString(vb::Variant(text));
        tag->let_Locked(vb::Variant(kTagLocked));
        globals::PhoneTagsColl->Add(tag);
    }

    globals::CurrentManager = com::createInstance<_clsLyrManager>(clsLyrManager::clsid);
    globals::ManagersColl = com::createInstance<_clsLyrManagerColl>(clsLyrManagerColl::clsid);
    // ManagerUserName and ManagerPassword must be set before this call; CreateWorkSpace assigns
    // them just before it seeds.
    globals::CurrentManager->let_Username(vb::Variant(globals::ManagerUserName));
    globals::CurrentManager->let_Password(vb::Variant(globals::ManagerPassword));
    globals::CurrentManager->let_AccessLevel(vb::Variant(settings::FullRightsAccessLevel()));
    globals::ManagersColl->Add(globals::CurrentManager);

    globals::CompanyInfoRec = com::createInstance<_clsCompanyInfo>(clsCompanyInfo::clsid);
    globals::CompanyInfoRec->let_Preferences(kSeededPreferences);
    globals::CompanyInfoRec->UpdateCompanyDetails();

    // Closes the seeding's connections before the loader opens its own.
    ReleaseSeedingObjects();
}

void ReleaseSeedingObjects() noexcept {
    // Releases the company row first, then the manager and its collection, then the tag
    // collections, roughly the reverse of the order in which they were created.
    globals::CompanyInfoRec.reset();
    globals::CurrentManager.reset();
    globals::ManagersColl.reset();
    globals::AddressTagsColl.reset();
    globals::PhoneTagsColl.reset();
}

}  // namespace workspace
