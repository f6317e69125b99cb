// Workspace cards over a real workspace: a card added, loaded, saved and removed across its
// Contacts, ContactOpts, Addresses, Phones and role rows; the deck's load with tag texts; the
// kinds filing cards into the shared deck; the role tables' statements.

#include <gtest/gtest.h>

#include "card.hpp"
#include "card_deck.hpp"
#include "com/create.hpp"
#include "kinds.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace {

using namespace tessadeck::workspace;
using testenv::expectVbError;
using Rows = std::vector<std::vector<std::string>>;

class WorkspaceCards : public recordlibtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        for (const char* t : {"Home Street Address", "Work Street Address", "Post Box Address", "Head Office Address",
                              "Other Address"})
            execute(std::string("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('") + t + "', 'YES')");
        for (const char* t : {"Home", "Work", "Fax", "Mobile", "Other"})
            execute(std::string("INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('") + t + "', 'YES')");
        sent();
    }

    // A card filled as the transfer engine fills one: in-memory views keyed by tag text.
    com::ComPtr<_clsLyrCard> newCard(const std::string& first, const std::string& last) {
        com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
        card->let_FirstName(first);
        card->let_LastName(last);
        card->let_IsIndividual(true);
        card->let_PrefAddress("Work Street Address");
        card->let_MailAddress("Post Box Address");
        card->let_PrefPhone("Mobile");
        card->let_DispPhone("Work");
        auto addresses = card->get_AddressColl();
        int32_t id = 2;
        for (auto [tag, street] : {std::pair{"Work Street Address", "1 O'Hara St"}, {"Post Box Address", "PO Box 9"}}) {
            com::ComPtr<_clsCAddress> a = com::make<CAddressItem>()->self();
            a->let_AddressTagID(id++);
            a->let_AddressTag(tag);
            a->let_Street(street);
            a->let_City("Perth");
            addresses->Add(a);
        }
        auto phones = card->get_PhonesColl();
        for (auto [tag, number] : {std::pair{"Mobile", "0400 000 001"}, {"Work", "08 9000 0001"}}) {
            com::ComPtr<_clsCPhone> p = com::make<CPhoneItem>()->self();
            p->let_PhoneTagID(id++);
            p->let_PhoneTag(tag);
            p->let_PhoneNum(number);
            phones->Add(p);
        }
        return card;
    }
    void add(CardDeckImpl& deck, com::ComPtr<_clsLyrCard> card) { ASSERT_TRUE(deck.Add(card)); }
    void TearDown() override {
        vb::setMousePointerHook({});
        WorkspaceTest::TearDown();
    }
};

TEST_F(WorkspaceCards, ANewCardIsBlank) {
    com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
    EXPECT_EQ(card->get_PrefAddress(), vb::Variant(""));
    EXPECT_TRUE(card->get_FirstName().isEmpty());
    EXPECT_TRUE(card->get_IsActive());
    EXPECT_FALSE(card->get_IsIndividual());
    card->let_IsActive(false);
    EXPECT_FALSE(card->get_IsActive());
    expectVbError(94, [&] { card->let_FirstName(vb::Null); }, "frmFields.Contact (clsContact.FirstName)");
    expectVbError(94, [&] { card->let_PrefPhone(vb::Null); });
    card->Refresh();  // no ContactID: nothing happens
    EXPECT_TRUE(sent().empty());
}

TEST_F(WorkspaceCards, DeckAddWritesEveryRowAndHoldsTheSameCard) {
    auto deck = com::make<CardDeckImpl>();
    auto card = newCard("Ann", "O'Neil");
    card->let_ClientType("Owner");
    com::ComPtr<_clsLyrCard> given = card;
    ASSERT_TRUE(deck->Add(given));
    EXPECT_EQ(card->get_ContactID(), vb::Variant(1));
    EXPECT_EQ(deck->get_Item(vb::Variant("1")), card);
    EXPECT_EQ(rows("SELECT FirstName, LastName, CategoryID1, CategoryID2, Individual, Inactive, ClientType FROM Contacts"),
              (Rows{{"Ann", "O'Neil", "11", "7", "YES", "NO", "Owner"}}));
    EXPECT_EQ(rows("SELECT AddressTagID, PhoneTagID, DispPhoneID1, EmailTagID FROM ContactOpts WHERE ContactID = 1"),
              (Rows{{"2", "4", "2", "0"}}));
    EXPECT_EQ(rows("SELECT Street, Mailing, AddressTagID FROM Addresses ORDER BY AddressID"),
              (Rows{{"1 O'Hara St", "NO", "2"}, {"PO Box 9", "YES", "3"}}));
    EXPECT_EQ(rows("SELECT PhoneNum, PhoneTagID FROM Phones ORDER BY PhoneID"),
              (Rows{{"0400 000 001", "4"}, {"08 9000 0001", "2"}}));
    // The card's views were reloaded from the rows: keyed by tag text, with the row ids.
    EXPECT_EQ(card->get_AddressColl()->get_Item(vb::Variant("Post Box Address"))->get_AddressID(), vb::Variant(2));
    EXPECT_EQ(card->get_PhonesColl()->get_Count(), 2);
}

TEST_F(WorkspaceCards, KindTextsGiveTheirCategoryAndUnknownTagsFallBackToTheFirstTag) {
    for (auto [kind, category] : {std::pair{"Other", 10}, {"Owner", 11}, {"Tenant", 7}, {"Trades", 8},
                                  {"owner", 7}, {"", 7}})
        EXPECT_EQ(categoryOfKind(vb::Variant(kind)), category) << kind;
    auto deck = com::make<CardDeckImpl>();
    com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
    card->let_LastName("Bare");
    card->let_PrefAddress("No such tag");
    ASSERT_TRUE(deck->Add(card));
    EXPECT_EQ(rows("SELECT AddressTagID, PhoneTagID, DispPhoneID1 FROM ContactOpts"), (Rows{{"1", "1", "1"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Addresses")[0][0], "0");
}

TEST_F(WorkspaceCards, DeckRefreshRebuildsCardsWithTheirTagTextsUnderTheHourglass) {
    auto deck = com::make<CardDeckImpl>();
    auto ann = newCard("Ann", "Lee");
    auto bo = newCard("Bo", "Ng");
    bo->let_ClientType("Other");
    deck->Add(ann);
    deck->Add(bo);
    std::vector<int> pointers;
    vb::setMousePointerHook([&](int p) { pointers.push_back(p); });

    auto loaded = com::make<CardDeckImpl>();
    loaded->Refresh();
    ASSERT_EQ(loaded->get_Count(), 2);
    auto card = loaded->get_Item(vb::Variant("1"));
    EXPECT_NE(card, ann) << "a load makes new card objects";
    EXPECT_EQ(card->get_FirstName(), vb::Variant("Ann"));
    EXPECT_EQ(card->get_PrefAddress(), vb::Variant("Work Street Address"));
    EXPECT_EQ(card->get_MailAddress(), vb::Variant("Post Box Address"));
    EXPECT_EQ(card->get_PrefPhone(), vb::Variant("Mobile"));
    EXPECT_EQ(card->get_DispPhone(), vb::Variant("Work"));
    EXPECT_TRUE(card->get_IsIndividual());
    EXPECT_EQ(card->get_AddressColl()->get_Count(), 2);
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));

    loaded->let_RefreshFilter("CategoryID1 = 10");
    loaded->Refresh();
    ASSERT_EQ(loaded->get_Count(), 1);
    EXPECT_EQ(loaded->get_Item(vb::Variant(int32_t{1}))->get_FirstName(), vb::Variant("Bo"));

    // A contact without its options row ends the load; the pointer is put back all the same.
    execute("DELETE FROM ContactOpts WHERE ContactID = 2");
    pointers.clear();
    loaded->let_RefreshFilter("");
    expectVbError(5, [&] { loaded->Refresh(); }, "Tessadeck (clsOptionsColl.Item) (clsCardColl.Refresh)");
    EXPECT_EQ(loaded->get_Count(), 1);
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));
}

TEST_F(WorkspaceCards, CardUpdateRewritesRowsAndRefreshReloads) {
    auto deck = com::make<CardDeckImpl>();
    auto card = newCard("Ann", "Lee");
    deck->Add(card);
    card->let_Salutation("Dr");
    card->let_PrefPhone("Fax");
    card->let_MailAddress("Work Street Address");
    card->let_FirstName("");  // an emptied value leaves its column as stored
    sent();
    card->Update();
    EXPECT_EQ(rows("SELECT FirstName, Salutation FROM Contacts"), (Rows{{"Ann", "Dr"}}));
    EXPECT_EQ(rows("SELECT PhoneTagID FROM ContactOpts"), (Rows{{"3"}}));
    EXPECT_EQ(rows("SELECT AddressID, Mailing FROM Addresses ORDER BY AddressID"), (Rows{{"3", "YES"}, {"4", "NO"}}));
    EXPECT_EQ(rows("SELECT PhoneID FROM Phones ORDER BY PhoneID"), (Rows{{"3"}, {"4"}}));
    const auto statements = sent();
    EXPECT_NE(std::find(statements.begin(), statements.end(), "DELETE FROM Addresses WHERE ContactID = 1"),
              statements.end());

    execute("UPDATE Contacts SET LastName = 'Changed', Inactive = 'yes'");
    card->Refresh();
    EXPECT_EQ(card->get_LastName(), vb::Variant("Changed"));
    EXPECT_TRUE(card->get_IsActive()) << "only \"YES\" exactly is inactive";
    EXPECT_EQ(card->get_PrefPhone(), vb::Variant("Fax")) << "Refresh leaves the tag texts alone";

    execute("DELETE FROM ContactOpts");
    expectVbError(9, [&] { card->Refresh(); }, "Tessadeck (clsOptionsColl.Item) (clsCard.Refresh)");

    // A contact number that is not a number never reaches a statement.
    com::ComPtr<_clsLyrCard> odd = com::make<CardImpl>()->self();
    odd->let_ContactID("1 OR 1=1");
    expectVbError(13, [&] { odd->Refresh(); });
}

TEST_F(WorkspaceCards, DeckRemoveDeletesTheFourTablesRows) {
    auto deck = com::make<CardDeckImpl>();
    add(*deck, newCard("Ann", "Lee"));
    add(*deck, newCard("Bo", "Ng"));
    EXPECT_TRUE(deck->Remove("1"));
    EXPECT_EQ(deck->get_Count(), 1);
    for (const char* table : {"Contacts", "ContactOpts", "Addresses", "Phones"})
        EXPECT_EQ(rows(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ContactID = 1")[0][0], "0") << table;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Addresses")[0][0], "2");
    expectVbError(5, [&] { deck->Remove("7"); }, "Tessadeck (clsLyrCard.Delete)");
    expectVbError(13, [&] { deck->Remove("2; DELETE FROM Contacts"); });
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Contacts")[0][0], "1");
}

// ---- kinds ------------------------------------------------------------------------------------

TEST_F(WorkspaceCards, KindsFileTheirCardsIntoTheSharedDeckWithTheirRoleRows) {
    com::ComPtr<_clsLyrCardColl> deck = com::make<CardDeckImpl>()->self();
    auto others = com::make<OtherKindCollection>();
    auto owners = com::make<OwnerKindCollection>();
    auto tenants = com::make<TenantKindCollection>();
    auto trades = com::make<TradesKindCollection>();
    others->Refresh();
    EXPECT_EQ(others->get_Count(), 0);

    com::ComPtr<_clsLyrOther> other = com::make<OtherKind>()->self();
    other->set_ClientCard(newCard("Ann", "Lee"));
    other->get_ClientCard()->let_ClientType("Owner");
    EXPECT_TRUE(others->Add(other, deck));
    EXPECT_EQ(other->get_ClientID(), vb::Variant(1));
    EXPECT_EQ(deck->get_Item(vb::Variant("1")), other->get_ClientCard());
    EXPECT_EQ(rows("SELECT ClientType, CategoryID1 FROM Contacts"), (Rows{{"Other", "10"}}));

    com::ComPtr<_clsLyrOwner> owner = com::make<OwnerKind>()->self();
    auto ownerCard = newCard("Bo", "Ng");
    owner->set_ClientCard(ownerCard);
    sent();
    EXPECT_TRUE(owners->Add(owner, deck));
    auto statements = sent();
    EXPECT_NE(std::find(statements.begin(), statements.end(), "INSERT INTO Owners (ContactID) VALUES(2)"),
              statements.end());
    EXPECT_EQ(owner->get_OwnerID(), vb::Variant(1));

    com::ComPtr<_clsLyrOwner> payer = com::make<OwnerKind>()->self();
    auto payerCard = newCard("Cy", "Oh");
    payer->set_ClientCard(payerCard);
    payer->let_PaymentOption(0);
    EXPECT_TRUE(owners->Add(payer, deck));
    statements = sent();
    EXPECT_NE(std::find(statements.begin(), statements.end(), "INSERT INTO Owners (ContactID, PaymentOption) VALUES(3, '0')"),
              statements.end());

    com::ComPtr<_clsLyrTenant> tenant = com::make<TenantKind>()->self();
    auto tenantCard = newCard("Di", "Fu");
    tenant->set_ClientCard(tenantCard);
    EXPECT_TRUE(tenants->Add(tenant, deck));
    EXPECT_EQ(tenant->get_TenantID(), vb::Variant(1));

    com::ComPtr<_clsLyrTrades> trade = com::make<TradesKind>()->self();
    auto tradeCard = newCard("Ed", "Yu");
    trade->set_ClientCard(tradeCard);
    trade->let_Services("O'Brien's plumbing");
    EXPECT_TRUE(trades->Add(trade, deck));
    EXPECT_EQ(trade->get_TradesID(), vb::Variant(1));
    EXPECT_EQ(rows("SELECT ContactID, Services FROM TradesPerson"), (Rows{{"5", "O'Brien's plumbing"}}));
    EXPECT_EQ(deck->get_Count(), 5);
    EXPECT_EQ(owners->get_Item(vb::Variant("3")), payer);
    EXPECT_EQ(owners->get_Item(vb::Variant(int32_t{1})), owner);

    // A fresh load: new objects with their role values, one per card of the kind.
    auto loadedOwners = com::make<OwnerKindCollection>();
    loadedOwners->let_RefreshFilter("1 = 0");  // stored only
    loadedOwners->Refresh();
    ASSERT_EQ(loadedOwners->get_Count(), 2);
    auto loaded = loadedOwners->get_Item(vb::Variant("2"));
    EXPECT_NE(loaded->get_ClientCard(), ownerCard);
    EXPECT_EQ(loaded->get_PaymentOption(), vb::Variant("0"));
    EXPECT_EQ(loaded->get_OwnerID(), vb::Variant(1));
    auto loadedTenants = com::make<TenantKindCollection>();
    loadedTenants->Refresh();
    ASSERT_EQ(loadedTenants->get_Count(), 1);
    EXPECT_EQ(loadedTenants->get_Item(vb::Variant("4"))->get_PropertyID(), vb::Variant(0));
    auto loadedTrades = com::make<TradesKindCollection>();
    loadedTrades->Refresh();
    EXPECT_EQ(loadedTrades->get_Item(vb::Variant("5"))->get_Services(), vb::Variant("O'Brien's plumbing"));

    // A loaded kind saves its own card, then reloads the deck's card of the same contact.
    loaded->let_FirstName("Bob");
    loaded->let_PaymentOption(3);
    EXPECT_FALSE(loaded->Update(deck));
    EXPECT_EQ(ownerCard->get_FirstName(), vb::Variant("Bob"));
    EXPECT_EQ(rows("SELECT PaymentOption FROM Owners WHERE OwnerID = 1"), (Rows{{"3"}}));
    execute("UPDATE Owners SET PaymentOption = 5 WHERE OwnerID = 1");
    EXPECT_FALSE(owner->Refresh(deck));
    EXPECT_EQ(owner->get_PaymentOption(), vb::Variant("5"));

    // Remove: role rows, entry, then the card's rows through the deck.
    EXPECT_TRUE(owners->Remove("2", deck));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Owners WHERE ContactID = 2")[0][0], "0");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Contacts WHERE ContactID = 2")[0][0], "0");
    EXPECT_EQ(deck->get_Count(), 4);
    expectVbError(5, [&] { others->Remove("9", deck); }, "Tessadeck (clsLyrOtherColl.Delete)");
    EXPECT_EQ(deck->get_Count(), 4);
}

TEST_F(WorkspaceCards, RoleRecordsCheckTheirValuesAndWriteExactStatements) {
    com::ComPtr<_clsOwners> owner = com::make<OwnersRecord>()->self();
    expectVbError(13, [&] { owner->let_ContactID(""); }, "frmFields.ContactID (clsOwners.ContactID)");
    expectVbError(94, [&] { owner->let_OwnerID(vb::Null); }, "frmFields.OwnerID (clsOwners.OwnerID)");
    expectVbError(13, [&] { owner->let_PaymentOption("cash"); }, "frmFields.PaymentOption (clsOwners.PaymentOption)");
    owner->let_PaymentOption("");
    owner->let_ContactID(12);
    owner->let_OwnerID(3);
    EXPECT_TRUE(owner->Update());
    EXPECT_EQ(sent(), (std::vector<std::string>{"UPDATE Owners SET ContactID = 12  WHERE 1 = 1 AND OwnerID = 3 "}));

    com::ComPtr<_clsTradesPerson> trade = com::make<TradesPersonRecord>()->self();
    trade->let_ContactID(12);
    trade->let_Services("Plumbing");
    trade->let_TradespersonID(3);
    trade->let_ABN("");
    EXPECT_TRUE(trade->Update());
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "UPDATE TradesPerson SET ContactID = 12, Services = 'Plumbing'  WHERE 1 = 1 AND "
                          "TradesPersonID = 3 "}));
    expectVbError(13, [&] { trade->let_TradespersonID(""); }, "frmFields.TradesPersonID (clsTradesPerson.TradesPersonID)");

    com::ComPtr<_clsTenants> tenant = com::make<TenantsRecord>()->self();
    tenant->let_ContactID(4);
    auto tenants = com::make<TenantsCollection>();
    EXPECT_TRUE(tenants->Add(tenant));
    EXPECT_EQ(sent(), (std::vector<std::string>{"INSERT INTO Tenants (ContactID) VALUES(4)",
                                                "SELECT MAX(TenantID) FROM Tenants"}));
    expectVbError(5, [&] { tenants->get_Item(vb::Variant("4")); });  // appended without a key
    EXPECT_EQ(tenants->get_Item(vb::Variant(int32_t{1})), tenant);
    EXPECT_FALSE(tenants->Remove("   "));
    tenants->Refresh();
    EXPECT_EQ(tenants->get_Item(vb::Variant("4"))->get_AgreementID(), vb::Variant(0));
    execute("INSERT INTO Tenants (ContactID) VALUES(4)");
    expectVbError(457, [&] { tenants->Refresh(); }, "Tessadeck (clsTenantsColl.Refresh)");
}

// A handler that releases the last outside reference while the deck and a kind collection
// load: both stay alive until their member returns (checked under AddressSanitizer).
TEST_F(WorkspaceCards, ReleasingTheLastReferenceWhileLoadingIsSafe) {
    auto deck = com::make<CardDeckImpl>();
    add(*deck, newCard("Ann", "Lee"));
    add(*deck, newCard("Bo", "Ng"));
    deck.reset();

    com::ComPtr<_clsLyrCardColl> loading = com::make<CardDeckImpl>()->self();
    vb::setDoEventsHook([&] { loading.reset(); });
    _clsLyrCardColl* raw = loading.get();
    raw->Refresh();
    EXPECT_FALSE(loading);

    com::ComPtr<_clsLyrTenantColl> tenants = com::make<TenantKindCollection>()->self();
    vb::setDoEventsHook([&] { tenants.reset(); });
    _clsLyrTenantColl* rawTenants = tenants.get();
    rawTenants->Refresh();
    vb::setDoEventsHook({});
    EXPECT_EQ(com::liveObjects(), 0);
}

}  // namespace
