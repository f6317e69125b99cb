// LoadWorkspaceObjects over a workspace that CreateWorkSpace built: every program-wide object,
// the shared references handed to the library, the tags by position and DefaultFeatures from
// the preferences' "CLIENTTAGS" item.

#include <gtest/gtest.h>

#include "com/create.hpp"
#include "state/globals.hpp"
#include "tessadeck/tessadeck.hpp"
#include "vb_error_matchers.hpp"
#include "workspace/create_workspace.hpp"
#include "workspace/load_workspace_objects.hpp"
#include "workspace/seed_workspace.hpp"
#include "workspace_fixture.hpp"

namespace {

class LoadWorkspace : public workspacetest::WorkspaceStep {
protected:
    // Each test starts from a freshly built and seeded workspace with the library registered, so
    // loading has real rows to read.
    void SetUp() override {
        WorkspaceStep::SetUp();
        registerLibrary();
        ASSERT_TRUE(workspace::CreateWorkSpace());
    }
    // A separate instance of the library's shared state, as any other caller sees it.
    static com::ComPtr<_clsInitClients> sharedState() {
        // Each call creates a new instance; the tests compare what it reports with the program's
        // globals to show that the state is shared.
        return com::createInstance<_clsInitClients>(clsInitClients::clsid);
    }
};

TEST_F(LoadWorkspace, CreatesEveryObjectOverTheNewWorkspace) {
    workspace::LoadWorkspaceObjects();

    // The library's database name is the workspace path, and DefaultFeatures is empty because the
    // seeded preferences hold no CLIENTTAGS item.
    EXPECT_EQ(sharedState()->get_databaseName(), path);
    EXPECT_EQ(sharedState()->get_DefaultFeatures(), "");

    ASSERT_TRUE(globals::ManagersColl);
    ASSERT_EQ(globals::ManagersColl->get_Count(), 1);
    EXPECT_EQ(globals::ManagersColl->get_Item(vb::Variant(1))->get_Username(), vb::Variant("admin"));
    EXPECT_TRUE(globals::CurrentManager);

    ASSERT_TRUE(globals::AddressTagsColl);
    ASSERT_TRUE(globals::PhoneTagsColl);
    ASSERT_EQ(globals::AddressTagsColl->get_Count(), 5);
    ASSERT_EQ(globals::PhoneTagsColl->get_Count(), 5);
    // Items are fetched by positions 1 to 5 and matched against the seed arrays at index i - 1.
    for (int32_t i = 1; i <= 5; ++i) {
        auto address = globals::AddressTagsColl->get_Item(vb::Variant(i));
        EXPECT_EQ(address->get_AddressTagID().text(), std::to_string(i));
        EXPECT_EQ(address->get_AddressTagString().text(), workspace::kAddressTags[i - 1]);
        auto phone = globals::PhoneTagsColl->get_Item(vb::Variant(i));
        EXPECT_EQ(phone->get_PhoneTagID().text(), std::to_string(i));
        EXPECT_EQ(phone->get_PhoneTagString().text(), workspace::kPhoneTags[i - 1]);
    }

    ASSERT_TRUE(globals::CompanyInfoRec);
    EXPECT_EQ(globals::CompanyInfoRec->get_Preferences(), workspace::kSeededPreferences);
    ASSERT_TRUE(globals::PrefsTagList);
    // The seeded preferences hold five tag and value pairs, so the parsed list has five entries.
    EXPECT_EQ(globals::PrefsTagList->Count(), 5);
    EXPECT_EQ(globals::PrefsTagList->Find("RPTMONTH"), "7");
    EXPECT_EQ(globals::PrefsTagList->Find("MYOBDSN"), "SBA");

    // The deck and the four kinds are empty, held here and by the library's shared state.
    ASSERT_TRUE(globals::CardDeck);
    EXPECT_EQ(globals::CardDeck->get_Count(), 0);
    EXPECT_EQ(globals::TenantCards->get_Count(), 0);
    EXPECT_EQ(globals::OwnerCards->get_Count(), 0);
    EXPECT_EQ(globals::OtherCards->get_Count(), 0);
    EXPECT_EQ(globals::TradesCards->get_Count(), 0);
    EXPECT_TRUE(globals::CurrentCard && globals::CurrentTenant && globals::CurrentOwner && globals::CurrentOther &&
                globals::CurrentTrades);
    auto state = sharedState();
    // The shared state holds the very objects the globals hold, not copies, so a change made
    // through either side is seen by both.
    EXPECT_EQ(state->get_LyrCardDeck().as<_clsLyrCardColl>(), globals::CardDeck);
    EXPECT_EQ(state->get_LyrTenantCards().as<_clsLyrTenantColl>(), globals::TenantCards);
    EXPECT_EQ(state->get_LyrOwnerCards().as<_clsLyrOwnerColl>(), globals::OwnerCards);
    EXPECT_EQ(state->get_LyrOtherCards().as<_clsLyrOtherColl>(), globals::OtherCards);
    EXPECT_EQ(state->get_LyrTradesCards().as<_clsLyrTradesColl>(), globals::TradesCards);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoadWorkspace, DefaultFeaturesIsTheValueOfTheClientTagsItem) {
    // The tag name matches regardless of case and with a leading '*', a nested value is returned
    // whole, and a missing item or empty preferences give an empty string.
    struct Case {
        const char* preferences;
        const char* features;
    } cases[] = {
        {"<RPTMONTH><7><CLIENTTAGS><<Owner><1>>", "<Owner><1>"},
        {"<clienttags><Tenant, Trades>", "Tenant, Trades"},
        {"<*CLIENTTAGS><marked>", "marked"},
        {"<RPTMONTH><7><RPTYEAR><1>", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        execute("DELETE FROM CompanyInfo");
        // An empty case inserts no row, so loading runs against a CompanyInfo table with no
        // record.
        if (*c.preferences) execute(std::string("INSERT INTO CompanyInfo (Preferences) VALUES ('") + c.preferences + "')");
        workspace::LoadWorkspaceObjects();
        EXPECT_EQ(sharedState()->get_DefaultFeatures(), c.features) << c.preferences;
        // The parsed list prints back exactly the stored preferences.
        EXPECT_EQ(globals::PrefsTagList->List(), c.preferences) << c.preferences;
    }
}

TEST_F(LoadWorkspace, ASecondConnectReplacesEveryObject) {
    workspace::LoadWorkspaceObjects();
    // The first load's pointers are kept so the test can show that the second load makes new
    // objects.
    const auto firstDeck = globals::CardDeck;
    const auto firstTags = globals::AddressTagsColl;
    const auto firstList = globals::PrefsTagList;

    ASSERT_TRUE(workspace::CreateWorkSpace());
    workspace::LoadWorkspaceObjects();
    EXPECT_NE(globals::CardDeck, firstDeck);
    EXPECT_NE(globals::AddressTagsColl, firstTags);
    EXPECT_NE(globals::PrefsTagList, firstList);
    // The library again points at the current deck, not the one from the first load.
    EXPECT_EQ(sharedState()->get_LyrCardDeck().as<_clsLyrCardColl>(), globals::CardDeck);
    EXPECT_EQ(globals::AddressTagsColl->get_Item(vb::Variant(5))->get_AddressTagID().text(), "5");
}

TEST_F(LoadWorkspace, AnErrorStopsTheLoadingAndPassesToTheCaller) {
    // There is no file at this path, so the first collection that opens the workspace throws.
    globals::WorkspacePath = (dir / "program" / "missing.wks").string();
    EXPECT_THROW(workspace::LoadWorkspaceObjects(), vb::Error);
    // The manager record was created before the collection that could not open the file.
    EXPECT_TRUE(globals::CurrentManager);
    // Nothing after the failed step was created.
    EXPECT_FALSE(globals::ManagersColl);
    EXPECT_FALSE(globals::CardDeck);
    // The database name was handed to the library before the failure.
    EXPECT_EQ(sharedState()->get_databaseName(), globals::WorkspacePath);
    EXPECT_TRUE(logLines().empty()) << "the caller reports it";
}

TEST_F(LoadWorkspace, ReleasingTheProgramsObjectsClearsTheLibrarysReferencesToo) {
    workspace::LoadWorkspaceObjects();
    // ReleaseObjects also empties the library's references, and a fresh instance confirms this.
    globals::ReleaseObjects();
    EXPECT_FALSE(globals::CardDeck);
    EXPECT_FALSE(globals::CompanyInfoRec);
    EXPECT_FALSE(globals::PrefsTagList);
    EXPECT_TRUE(globals::ClientFactory.isNothing());
    auto state = sharedState();
    EXPECT_FALSE(state->get_LyrCardDeck());
    EXPECT_FALSE(state->get_LyrTenantCards());
    EXPECT_FALSE(state->get_LyrOwnerCards());
    EXPECT_FALSE(state->get_LyrOtherCards());
    EXPECT_FALSE(state->get_LyrTradesCards());
}

}  // namespace
