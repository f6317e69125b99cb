// Manager records (passwords stored only as salted hashes), the company-information record and
// the library-wide shared state, over real workspaces.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "card_deck.hpp"
#include "com/create.hpp"
#include "company_info.hpp"
#include "init_clients.hpp"
#include "kinds.hpp"
#include "manager_password.hpp"
#include "managers.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace {

using namespace tessadeck::workspace;
using testenv::expectVbError;
using Rows = std::vector<std::vector<std::string>>;

// After each test, the fixture clears the library-wide shared state. A fresh InitClientsImpl is
// enough for this because every instance sees the same values, as a test below checks, so card
// references and DefaultFeatures do not leak into the next test.
class SharedState : public recordlibtest::WorkspaceTest {
protected:
    // The shared members are cleared first, and only then does the base TearDown remove the hooks
    // and the workspace path.
    void TearDown() override {
        com::ComPtr<com::IDispatch> none;
        auto shared = com::make<tessadeck::InitClientsImpl>();
        shared->set_LyrCardDeck(none);
        shared->set_LyrOtherCards(none);
        shared->set_LyrOwnerCards(none);
        shared->set_LyrTenantCards(none);
        shared->set_LyrTradesCards(none);
        shared->let_DefaultFeatures("");
        WorkspaceTest::TearDown();
    }
    // Reads the whole workspace file as raw bytes, so that the test can search the on-disk
    // contents for a string.
    std::string fileBytes() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SharedState, ManagerPasswordsAreStoredAsSaltedHashesOnly) {
    const std::string secret = "Sw0rdfish-9137";
    auto managers = com::make<ManagerCollection>();
    com::ComPtr<_clsLyrManager> admin = com::make<ManagerRecord>()->self();
    admin->let_Username("O'Reilly");
    admin->let_Password(secret);
    admin->let_AccessLevel("Admin");
    // Right after let_Password, the record already holds the hashed form, not the clear text.
    const std::string stored = admin->get_Password().toString();
    EXPECT_EQ(stored.size(), 49u);
    EXPECT_EQ(stored.find(secret), std::string::npos);
    EXPECT_TRUE(verifyManagerPassword(secret, stored));
    EXPECT_FALSE(verifyManagerPassword("swordfish", stored));
    // A stored value that is not in hash form never verifies, whatever password is given.
    EXPECT_FALSE(verifyManagerPassword(secret, "plain"));
    EXPECT_NE(hashManagerPassword(secret), hashManagerPassword(secret)) << "each hash has its own salt";

    ASSERT_TRUE(managers->Add(admin));
    // Every statement sent by Add (the INSERT and the key query) is searched for the clear text.
    for (const std::string& s : sent()) EXPECT_EQ(s.find(secret), std::string::npos) << s;
    EXPECT_EQ(admin->get_ManagerID(), vb::Variant(1));
    // A Username containing an apostrophe is stored intact. The ContactID and Other columns were
    // never set, so they come back Null.
    EXPECT_EQ(rows("SELECT Username, Password, Accesslevel, ContactID, Other FROM Managers"),
              (Rows{{"O'Reilly", stored, "Admin", "<Null>", "<Null>"}}));

    // A loaded record holds the stored hash and writes the same hash back.
    managers->Refresh();
    auto loaded = managers->get_Item(vb::Variant("1"));
    EXPECT_EQ(loaded->get_Password(), vb::Variant(stored));
    // A Null number column loads as Empty, while a Null text column such as Other loads as "".
    EXPECT_TRUE(loaded->get_ContactID().isEmpty());
    EXPECT_EQ(loaded->get_Other(), vb::Variant(""));
    loaded->let_Username(vb::Null);  // accepted, and leaves the column alone
    loaded->let_AccessLevel("User");
    EXPECT_TRUE(loaded->Update());
    // The UPDATE writes the loaded hash unchanged, puts in the new level, and leaves Username out.
    // The comparison is literal, including the double space before WHERE and the trailing space.
    EXPECT_EQ(sent().back(), "UPDATE Managers SET Password = '" + stored +
                                 "', Accesslevel = 'User'  WHERE 1 = 1 AND ManagerID = 1 ");
    EXPECT_EQ(rows("SELECT Username, Password FROM Managers"), (Rows{{"O'Reilly", stored}}));

    expectVbError(94, [&] { loaded->let_Other(vb::Null); }, "frmFields.Other (clsManagers.Other)");
    // The index is a number one past Count, so it fails with 9 and the collection's Item label.
    expectVbError(9, [&] { managers->get_Item(vb::Variant(int32_t{2})); }, "Tessadeck (clsManagersColl.Item)");
    // A blank filter returns false without deleting. The real filter deletes the row, and the
    // reload that follows leaves Count at 0.
    EXPECT_FALSE(managers->Remove("  "));
    EXPECT_TRUE(managers->Remove("ManagerID = 1"));
    EXPECT_EQ(managers->get_Count(), 0);

    tessadeck::Globals::gsDatabaseName.clear();  // close nothing more; the file is all on disk
    managers.reset();
    // The search covers the whole file on disk, not only the statements that were recorded.
    EXPECT_EQ(fileBytes().find(secret), std::string::npos) << "the clear text is nowhere in the workspace file";
}

// Whatever mbLoading says, a password goes into the workspace hashed; a hash the record read
// from its row, or made, is written back as it is; any other hash is a new clear password.
TEST_F(SharedState, APasswordIsHashedWhateverTheLoadingFlagAndAReadHashIsKept) {
    auto managers = com::make<ManagerCollection>();
    com::ComPtr<_clsLyrManager> flagged = com::make<ManagerRecord>()->self();
    flagged->let_Username("flagged");
    flagged->let_mbLoading(true);
    // This password is set with mbLoading raised and is still hashed.
    flagged->let_Password("Secret1");
    flagged->let_mbLoading(false);
    const std::string made = flagged->get_Password().toString();
    EXPECT_TRUE(verifyManagerPassword("Secret1", made));
    // The record's own hash, written back to it, is kept as it is and not hashed again.
    flagged->let_Password(made);  // the value read, written back: kept
    EXPECT_EQ(flagged->get_Password(), vb::Variant(made));
    ASSERT_TRUE(managers->Add(flagged));
    for (const std::string& s : sent()) EXPECT_EQ(s.find("Secret1"), std::string::npos) << s;
    EXPECT_EQ(rows("SELECT Password FROM Managers"), (Rows{{made}}));

    managers->Refresh();
    auto loaded = managers->get_Item(vb::Variant(int32_t{1}));
    const vb::Variant read = loaded->get_Password();
    // The hash read from the row is written back twice, once with mbLoading false and once with it
    // true. It is kept both times, and the Update that follows writes the same hash to the row.
    loaded->let_Password(read);
    loaded->let_mbLoading(true);
    loaded->let_Password(read);
    loaded->let_mbLoading(false);
    EXPECT_EQ(loaded->get_Password(), read);
    EXPECT_TRUE(loaded->Update());
    EXPECT_EQ(rows("SELECT Password FROM Managers"), (Rows{{made}}));

    // Another record given that hash, with or without the flag, takes it as a clear password.
    for (bool loading : {false, true}) {
        // A fresh record has no hash of its own. Given the hash text, it treats it as a clear
        // password, so the stored value differs from made but verifies against made itself.
        com::ComPtr<_clsLyrManager> other = com::make<ManagerRecord>()->self();
        other->let_mbLoading(loading);
        other->let_Password(read);
        other->let_mbLoading(false);
        const std::string stored = other->get_Password().toString();
        EXPECT_NE(stored, made) << "loading " << loading;
        EXPECT_TRUE(verifyManagerPassword(made, stored)) << "loading " << loading;
    }
}

TEST_F(SharedState, CompanyInformationKeepsOneRowWithItsPreferences) {
    const std::string preferences = "<RPTMONTH><7><RPTYEAR><1><MYOBDSN><SBA><MYOBUSR><><MYOBPWD><>";
    {
        auto empty = com::make<CompanyInfoImpl>();
        // A workspace with no company row gives empty Preferences.
        EXPECT_EQ(empty->get_Preferences(), "");
        empty->let_Preferences(preferences);
        empty->let_CompanyName("O'Hara & Co");
        EXPECT_TRUE(empty->UpdateCompanyDetails());
        // Two updates from the same object. The later checks show that afterwards one row remains,
        // with ID 2, and that the last statement deleted every other row.
        EXPECT_TRUE(empty->UpdateCompanyDetails());
    }
    const auto statements = sent();
    // The INSERT is the second statement sent, not the first. The apostrophe in the name is
    // doubled, while the preferences text goes in verbatim.
    EXPECT_EQ(statements[1], "INSERT INTO CompanyInfo (CompanyName, Preferences)VALUES('O''Hara & Co', '" +
                                 preferences + "')");
    EXPECT_EQ(statements.back(), "DELETE FROM CompanyInfo Where ID <> 2");
    EXPECT_EQ(rows("SELECT ID FROM CompanyInfo"), (Rows{{"2"}}));

    auto info = com::make<CompanyInfoImpl>();
    // A new instance loads the row that was kept, with its preferences and name.
    EXPECT_EQ(info->get_Preferences(), preferences);
    EXPECT_EQ(info->get_CompanyName(), "O'Hara & Co");
    info->let_CompanyName("");
    EXPECT_TRUE(info->UpdateCompanyDetails());
    // An empty company name is written as Null.
    EXPECT_EQ(rows("SELECT CompanyName FROM CompanyInfo"), (Rows{{"<Null>"}}));

    auto blank = com::make<CompanyInfoImpl>();
    blank->let_Preferences("");
    try {
        blank->UpdateCompanyDetails();
        ADD_FAILURE() << "an insert without columns must be refused";
    } catch (const vb::Error& e) {
        // The refused update carries its label at the end of the source, and the table still holds
        // one row.
        EXPECT_TRUE(e.source().ends_with(" (UpdateCompanyDetails)")) << e.source();
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CompanyInfo")[0][0], "1");
}

TEST_F(SharedState, EveryInstanceSeesTheSameValuesAndReferences) {
    auto a = com::make<tessadeck::InitClientsImpl>();
    auto b = com::make<tessadeck::InitClientsImpl>();
    EXPECT_EQ(a->get_DefaultFeatures(), "");
    EXPECT_FALSE(a->get_LyrCardDeck());
    a->let_DefaultFeatures("<CLIENTTAGS>");
    EXPECT_EQ(b->get_DefaultFeatures(), "<CLIENTTAGS>");
    // The shared state reports the workspace path that the fixture set.
    EXPECT_EQ(b->get_databaseName(), path);

    int yields = 0;
    vb::setDoEventsHook([&] { ++yields; });
    // EditClientWizard yields once per call, which makes 2 yields in total. An empty argument sets
    // ContactID to "-1", while "17" sets it to "17" and clears resultID.
    b->EditClientWizard("");
    EXPECT_EQ(a->get_ContactID(), "-1");
    a->let_resultID("x");
    b->EditClientWizard("17");
    EXPECT_EQ(a->get_ContactID(), "17");
    EXPECT_EQ(a->get_resultID(), "");
    EXPECT_EQ(yields, 2);
    b->HideClientWizard();
    b->CloseClientWizard();
    // Hiding and closing the wizard leave ContactID as set.
    EXPECT_EQ(a->get_ContactID(), "17");

    // The static_cast picks the collection's own interface, so the IDispatch stored in the shared
    // state is that interface's pointer.
    com::ComPtr<com::IDispatch> deck(static_cast<_clsLyrCardColl*>(com::make<CardDeckImpl>().get()));
    com::ComPtr<com::IDispatch> owners(static_cast<_clsLyrOwnerColl*>(com::make<OwnerKindCollection>().get()));
    com::ComPtr<com::IDispatch> tenants(static_cast<_clsLyrTenantColl*>(com::make<TenantKindCollection>().get()));
    a->set_LyrCardDeck(deck);
    a->set_LyrTenantCards(tenants);
    EXPECT_EQ(b->get_LyrCardDeck(), deck);
    // A collection of the wrong kind is refused for the tenant slot with error 13, and the tenants
    // collection set earlier stays in place.
    expectVbError(13, [&] { b->set_LyrTenantCards(owners); }, "Tessadeck (clsInitClients.LyrTenantCards)");
    EXPECT_EQ(a->get_LyrTenantCards(), tenants);

    // The shared state keeps its own reference: the deck outlives the caller's.
    _clsLyrCardColl* raw = static_cast<_clsLyrCardColl*>(deck.get());
    deck.reset();
    // The caller's reference is gone, but the shared state's reference still keeps the deck usable
    // through the raw pointer.
    EXPECT_EQ(raw->get_Count(), 0);
    com::ComPtr<com::IDispatch> none;
    a->set_LyrCardDeck(none);
    // Setting an empty reference through one instance clears it for every instance.
    EXPECT_FALSE(b->get_LyrCardDeck());
}

// EditClientWizard yields; a handler that drops the last reference cannot free it mid-call.
TEST_F(SharedState, EditClientWizardSurvivesItsLastReferenceGoingDuringTheYield) {
    com::ComPtr<_clsInitClients> shared = com::make<tessadeck::InitClientsImpl>()->self();
    vb::setDoEventsHook([&] { shared.reset(); });
    _clsInitClients* raw = shared.get();
    // The hook drops the only outside reference during the yield, and the raw call must still
    // return normally. Afterwards every object has been freed.
    raw->EditClientWizard("5");
    EXPECT_FALSE(shared);
    vb::setDoEventsHook({});
    EXPECT_EQ(com::liveObjects(), 0);
}

}  // namespace
