// The card classes as the program meets them: the built server registered into a private
// registry and created by class id (never linked); and their lines in the type listing.

#include <gtest/gtest.h>

#include "com/create.hpp"
#include "dbcreate/db_create.hpp"
#include "tessadeck/tessadeck.hpp"
#include "test_env.hpp"

namespace {

// dir is declared first because the two members after it build paths inside it, and members
// initialise in declaration order. Each test therefore gets its own directory, its own registry
// file named by TESSALINE_REGISTRY, and its own database path.
class CardsEndToEnd : public ::testing::Test {
protected:
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::string path = (dir / "myContacts.wks").string();

    // Registers the built library with regsvr into the private registry, creates the contacts
    // database (the assertion expects a false return on success), and sets its path through a
    // clsInitClients instance that is released at once.
    void SetUp() override {
        auto registered = testenv::run({testenv::binary("regsvr").string(), testenv::binary("libtessadeck.so").string()});
        ASSERT_EQ(registered.exitCode, 0) << registered.output;
        ASSERT_FALSE(dbcreate::CreateContactsDB(path));
        com::createInstance<_clsInitClients>(clsInitClients::clsid)->let_databaseName(path);
    }
};

TEST_F(CardsEndToEnd, AStagedTenantReachesTheSharedDeckThatEveryInstanceSees) {
    {
        auto tags = com::createInstance<_clsPhoneTagsColl>(clsPhoneTagsColl::clsid);
        auto tag = com::createInstance<_clsPhoneTags>(clsPhoneTags::clsid);
        tag->let_PhoneTagString("Home");
        tags->Add(tag);
        auto addressTags = com::createInstance<_clsAddressTagsColl>(clsAddressTagsColl::clsid);
        auto addressTag = com::createInstance<_clsAddressTags>(clsAddressTags::clsid);
        addressTag->let_AddressTagString("Home Street Address");
        addressTags->Add(addressTag);
    }
    auto deck = com::createInstance<_clsLyrCardColl>(clsLyrCardColl::clsid);
    auto tenants = com::createInstance<_clsLyrTenantColl>(clsLyrTenantColl::clsid);
    // The deck is handed over as IDispatch by a plain cast, not a query. A later clsInitClients
    // instance reads the same object back.
    com::ComPtr<com::IDispatch> shared(static_cast<com::IDispatch*>(deck.get()));
    com::createInstance<_clsInitClients>(clsInitClients::clsid)->set_LyrCardDeck(shared);
    tenants->Refresh();

    auto tenant = com::createInstance<_clsLyrTenant>(clsLyrTenant::clsid);
    auto card = com::createInstance<_clsLyrCard>(clsLyrCard::clsid);
    card->let_LastName("Fu");
    tenant->set_ClientCard(card);
    // Adding the tenant with the deck puts its card into the deck under the key "1" and sets the
    // card's ClientType to Tenant, as the checks below show.
    EXPECT_TRUE(tenants->Add(tenant, deck));

    // A fresh clsInitClients instance returns the shared deck, and the card found there is the
    // very object built above.
    auto seen = com::createInstance<_clsInitClients>(clsInitClients::clsid)->get_LyrCardDeck().as<_clsLyrCardColl>();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->get_Item(vb::Variant("1")), card);
    EXPECT_EQ(seen->get_Item(vb::Variant("1"))->get_ClientType(), vb::Variant("Tenant"));
    // Setting a null deck at the end clears the shared reference, so nothing after this test sees
    // this deck.
    com::ComPtr<com::IDispatch> none;
    com::createInstance<_clsInitClients>(clsInitClients::clsid)->set_LyrCardDeck(none);
}

// Runs regsvr --list on the library and searches for each fragment as it stands. Member numbers,
// bracketed ids, indentation and the newlines between a class, its interface and a member all have
// to match exactly.
TEST(CardsTypeListing, ListsTheCardClassesWithTheirIdentitiesAndMembers) {
    auto listed = testenv::run({testenv::binary("regsvr").string(), "--list", testenv::binary("libtessadeck.so").string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    for (const char* line : {
             "class clsLyrCard {F6B219D2-5365-4745-B689-8D76064A6B87} flags 0xb progid Tessadeck.clsLyrCard\n"
             "interface _clsLyrCard {430A75C9-90B4-4A44-B07E-4999FF1D99FF} flags 0x11d0\n"
             "   8 [id 0x60030000] let    ClientType(ByVal Variant)\n",
             "class clsLyrCardColl {9523437C-DD2B-494B-890A-2C8B52C49BEC} flags 0xb progid Tessadeck.clsLyrCardColl\n",
             "class clsLyrOther {A82BCE13-8AD7-43A0-91AE-1E0F240FCB7C} flags 0xb progid Tessadeck.clsLyrOther\n",
             "class clsLyrOtherColl {7C5C36FE-F4F3-4A15-AC16-02D6440FC525} flags 0xb progid Tessadeck.clsLyrOtherColl\n",
             "class clsLyrOwner {4AAD5D07-C8CA-475A-8E4C-337805BC575B} flags 0xb progid Tessadeck.clsLyrOwner\n",
             "class clsLyrOwnerColl {D95D8F40-3280-4D39-80AC-A718E5A04C81} flags 0xb progid Tessadeck.clsLyrOwnerColl\n"
             "interface _clsLyrOwnerColl {094035AE-1F3D-4724-AFF2-4773557EFAD7} flags 0x11d0\n"
             "   8 [id 0x60030000] get    RefreshFilter() As String\n",
             "  15 [id 0x60030004] method Add(ByVal roLyrOwnerCard As _clsLyrOwner, ByRef roLyrCardColl As "
             "_clsLyrCardColl) As Boolean\n",
             "class clsLyrTenant {9AED2893-7041-4560-9F2B-3E1BA82F046F} flags 0xb progid Tessadeck.clsLyrTenant\n",
             "class clsLyrTenantColl {C754912F-F362-4094-87E6-AF4A434BFF0D} flags 0xb progid Tessadeck.clsLyrTenantColl\n"
             "interface _clsLyrTenantColl {EFF0D237-62BA-47A2-8156-A0C52B925EE9} flags 0x11d0\n"
             "   8 [id 0x60030000] get    Count() As Long\n",
             "class clsLyrTrades {F16DA29E-FA47-44FA-BAE5-A19376BA470D} flags 0xb progid Tessadeck.clsLyrTrades\n",
             "class clsLyrTradesColl {B49B762D-996A-4B14-A491-007E6844A557} flags 0xb progid Tessadeck.clsLyrTradesColl\n",
             "class clsLyrManager {EF26CCE7-6A96-4077-898D-0F32215F47D2} flags 0xb progid Tessadeck.clsLyrManager\n",
             "class clsLyrManagerColl {06159673-DE01-4EBA-9A61-D31F96139779} flags 0xb progid Tessadeck.clsLyrManagerColl\n",
             "class clsCompanyInfo {EFF9FF5D-B744-4DCC-ADC8-42AE53FCBF40} flags 0xb progid Tessadeck.clsCompanyInfo\n"
             "interface _clsCompanyInfo {E68CC2BB-C442-45C2-9215-C52A033A5565} flags 0x11d0\n"
             "   8 [id 0x60030000] let    Preferences(ByVal String)\n",
             "interface _clsInitClients {048E3261-7C72-4669-A5C4-A662A7540C20} flags 0x11d0\n"
             "   8 [id 0x60030000] let    DefaultFeatures(ByVal String)\n",
             "  16 [id 0x60030004] set    LyrCardDeck(ByRef IDispatch)\n",
             "  28 [id 0x6003000b] method EditClientWizard(ByVal lcontactID As String)\n",
         })
        EXPECT_NE(listed.output.find(line), std::string::npos) << line;
}

}  // namespace
