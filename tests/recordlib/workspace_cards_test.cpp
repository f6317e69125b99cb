// Workspace cards over a real workspace: a card added, loaded, saved and removed across its
// Contacts, ContactOpts, Addresses, Phones and role rows; the deck's load with tag texts; the
// kinds filing cards into the shared deck; the role tables' statements.

#include <gtest/gtest.h>

#include "card.hpp"
#include "card_deck.hpp"
#include "com/create.hpp"
#include "kinds.hpp"
#include "tessadeck/init_clients.hpp"
#include "tessadeck/workspace_managers.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"

namespace {

using namespace tessadeck::workspace;
using testenv::expectVbError;
using Rows = std::vector<std::vector<std::string>>;

// Fixture over the workspace that WorkspaceTest provides. SetUp seeds the tag tables in a fixed
// order, so each tag text has a known row id that later tests read back from ContactOpts,
// Addresses and Phones.
class WorkspaceCards : public recordlibtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        // The address tags are inserted in this order, so Home Street Address gets id 1, Work
        // Street Address 2 and Post Box Address 3. The card tests expect exactly these numbers.
        for (const char* t : {"Home Street Address", "Work Street Address", "Post Box Address", "Head Office Address",
                              "Other Address"})
            execute(std::string("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('") + t + "', 'YES')");
        // The same holds for phone tags: Home 1, Work 2, Fax 3, Mobile 4, Other 5. So a Mobile
        // preferred phone stores PhoneTagID 4, and switching the preference to Fax stores 3.
        for (const char* t : {"Home", "Work", "Fax", "Mobile", "Other"})
            execute(std::string("INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('") + t + "', 'YES')");
        // sent() hands back the recorded statements and empties the record; later exact
        // comparisons of sent() depend on that. Calling it here drops the seeding INSERTs.
        sent();
    }

    // A card filled as the transfer engine fills one: in-memory views keyed by tag text.
    com::ComPtr<_clsLyrCard> newCard(const std::string& first, const std::string& last) {
        // The card has no ContactID yet, so nothing of it is stored until a deck adds it.
        com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
        card->let_FirstName(first);
        card->let_LastName(last);
        card->let_IsIndividual(true);
        card->let_PrefAddress("Work Street Address");
        card->let_MailAddress("Post Box Address");
        card->let_PrefPhone("Mobile");
        card->let_DispPhone("Work");
        // The card's address view exists from creation. Items go in with their tag text, because
        // the stored rows are matched to tags by that text.
        auto addresses = card->get_AddressColl();
        // One counter runs across both loops: addresses get 2 and 3, phones get 4 and 5. The Work
        // phone is given 5, yet Phones stores 2 for it, so the item's number is not what gets
        // written.
        int32_t id = 2;
        // The apostrophe in "1 O'Hara St" checks that quoting keeps the street intact in the
        // Addresses row.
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
    // gtest fatal assertions may only appear in functions returning void, so this helper wraps
    // ASSERT_TRUE for use inside tests.
    void add(CardDeckImpl& deck, com::ComPtr<_clsLyrCard> card) { ASSERT_TRUE(deck.Add(card)); }
    void TearDown() override {
        // A test's hook can capture a local vector by reference, so the hook is cleared before
        // that vector goes out of scope.
        vb::setMousePointerHook({});
        WorkspaceTest::TearDown();
    }
};

// A fresh card: PrefAddress is an empty string, the card is active and not individual. Assigning
// Null to FirstName or PrefPhone raises 94, and Refresh without a ContactID sends nothing.
TEST_F(WorkspaceCards, ANewCardIsBlank) {
    com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
    EXPECT_EQ(card->get_PrefAddress(), vb::Variant(""));
    EXPECT_TRUE(card->get_FirstName().isEmpty());
    EXPECT_TRUE(card->get_IsActive());
    EXPECT_FALSE(card->get_IsIndividual());
    card->let_IsActive(false);
    EXPECT_FALSE(card->get_IsActive());
    // The error's source text names both the form field and the class member that rejected the
    // value.
    expectVbError(94, [&] { card->let_FirstName(vb::Null); }, "frmFields.Contact (clsContact.FirstName)");
    expectVbError(94, [&] { card->let_PrefPhone(vb::Null); });
    card->Refresh();  // no ContactID: nothing happens
    EXPECT_TRUE(sent().empty());
}

// A card's views and a kind object's card are there from the start, the same object each
// time they are asked for; one set to nothing stays nothing.
TEST_F(WorkspaceCards, ACardsViewsAndAKindsCardAreThereFromTheStartUntilReplaced) {
    com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
    const auto addresses = card->get_AddressColl();
    ASSERT_TRUE(addresses);
    EXPECT_EQ(addresses->get_Count(), 0);
    // Asking twice yields the same pointer, so the view is made once with the card rather than on
    // each get.
    EXPECT_EQ(card->get_AddressColl(), addresses);
    com::ComPtr<_clsCPhoneColl> none;
    // An empty pointer assigned to the view is kept as empty; the next get does not make a new
    // view.
    card->set_PhonesColl(none);
    EXPECT_FALSE(card->get_PhonesColl());

    com::ComPtr<_clsLyrOwner> owner = com::make<OwnerKind>()->self();
    const auto blank = owner->get_ClientCard();
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->get_FirstName().isEmpty());
    owner->let_FirstName("Ann");
    // The kind forwards its name setter to the card object it holds, so the card fetched before
    // the call shows "Ann".
    EXPECT_EQ(blank->get_FirstName(), vb::Variant("Ann"));
    com::ComPtr<_clsLyrCard> noCard;
    owner->set_ClientCard(noCard);
    EXPECT_FALSE(owner->get_ClientCard());
    // Once the card is gone, the forwarding getter raises 91 instead of making a new card.
    expectVbError(91, [&] { owner->get_FirstName(); });
}

// Add writes one row to each of Contacts and ContactOpts and one row per address and phone. It
// gives the card ContactID 1 and keys the deck entry by that id as text.
TEST_F(WorkspaceCards, DeckAddWritesEveryRowAndHoldsTheSameCard) {
    auto deck = com::make<CardDeckImpl>();
    auto card = newCard("Ann", "O'Neil");
    card->let_ClientType("Owner");
    com::ComPtr<_clsLyrCard> given = card;
    ASSERT_TRUE(deck->Add(given));
    // The first contact in an empty workspace gets ContactID 1, and Item finds the same object
    // under the key "1".
    EXPECT_EQ(card->get_ContactID(), vb::Variant(1));
    EXPECT_EQ(deck->get_Item(vb::Variant("1")), card);
    // ClientType "Owner" gives CategoryID1 11, as the categoryOfKind test shows. Individual is YES
    // because newCard sets it, and Inactive is NO because cards start active.
    EXPECT_EQ(rows("SELECT FirstName, LastName, CategoryID1, CategoryID2, Individual, Inactive, ClientType FROM Contacts"),
              (Rows{{"Ann", "O'Neil", "11", "7", "YES", "NO", "Owner"}}));
    // The option columns are looked up from the card's tag texts: Work Street Address gives 2,
    // Mobile gives 4 and Work (DispPhone) gives 2. With no email tag, EmailTagID is 0.
    EXPECT_EQ(rows("SELECT AddressTagID, PhoneTagID, DispPhoneID1, EmailTagID FROM ContactOpts WHERE ContactID = 1"),
              (Rows{{"2", "4", "2", "0"}}));
    // Mailing is YES only on the address whose tag equals MailAddress, here Post Box Address. Rows
    // keep insertion order, so that address has AddressID 2.
    EXPECT_EQ(rows("SELECT Street, Mailing, AddressTagID FROM Addresses ORDER BY AddressID"),
              (Rows{{"1 O'Hara St", "NO", "2"}, {"PO Box 9", "YES", "3"}}));
    // The Work phone carried PhoneTagID 5 in memory, but 2 is stored, which is the Work tag's row
    // id from SetUp.
    EXPECT_EQ(rows("SELECT PhoneNum, PhoneTagID FROM Phones ORDER BY PhoneID"),
              (Rows{{"0400 000 001", "4"}, {"08 9000 0001", "2"}}));
    // The card's views were reloaded from the rows: keyed by tag text, with the row ids.
    EXPECT_EQ(card->get_AddressColl()->get_Item(vb::Variant("Post Box Address"))->get_AddressID(), vb::Variant(2));
    // Both phones come back from the reload.
    EXPECT_EQ(card->get_PhonesColl()->get_Count(), 2);
}

// categoryOfKind maps kind texts to category ids. A card with no usable tag texts still gets an
// options row.
TEST_F(WorkspaceCards, KindTextsGiveTheirCategoryAndUnknownTagsFallBackToTheFirstTag) {
    // The match is exact: "owner" in lower case and the empty text both give 7, the same value as
    // "Tenant".
    for (auto [kind, category] : {std::pair{"Other", 10}, {"Owner", 11}, {"Tenant", 7}, {"Trades", 8},
                                  {"owner", 7}, {"", 7}})
        EXPECT_EQ(categoryOfKind(vb::Variant(kind)), category) << kind;
    auto deck = com::make<CardDeckImpl>();
    com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
    card->let_LastName("Bare");
    // No AddressTags row has this text, and both phone texts are empty. ContactOpts stores 1 in
    // all three columns, the id of the first seeded tag in each table.
    card->let_PrefAddress("No such tag");
    ASSERT_TRUE(deck->Add(card));
    EXPECT_EQ(rows("SELECT AddressTagID, PhoneTagID, DispPhoneID1 FROM ContactOpts"), (Rows{{"1", "1", "1"}}));
    // The card has no address items, so Addresses gets no rows.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Addresses")[0][0], "0");
}

// A second deck object loads the stored cards and turns stored tag ids back into texts. The mouse
// pointer is set for the load and restored afterwards, including when the load fails.
TEST_F(WorkspaceCards, DeckRefreshRebuildsCardsWithTheirTagTextsUnderTheHourglass) {
    auto deck = com::make<CardDeckImpl>();
    auto ann = newCard("Ann", "Lee");
    auto bo = newCard("Bo", "Ng");
    bo->let_ClientType("Other");
    // The return values are not checked here. ann becomes ContactID 1 and bo ContactID 2, with
    // category 10 because its type is Other.
    deck->Add(ann);
    deck->Add(bo);
    std::vector<int> pointers;
    // Installed after the Adds, so only the loads' pointer changes are recorded.
    vb::setMousePointerHook([&](int p) { pointers.push_back(p); });

    // This deck never saw the Adds; everything it holds comes from the rows.
    auto loaded = com::make<CardDeckImpl>();
    loaded->Refresh();
    ASSERT_EQ(loaded->get_Count(), 2);
    auto card = loaded->get_Item(vb::Variant("1"));
    EXPECT_NE(card, ann) << "a load makes new card objects";
    EXPECT_EQ(card->get_FirstName(), vb::Variant("Ann"));
    // Stored ids 2, 3, 4 and 2 come back as Work Street Address, Post Box Address (the row flagged
    // Mailing), Mobile and Work.
    EXPECT_EQ(card->get_PrefAddress(), vb::Variant("Work Street Address"));
    EXPECT_EQ(card->get_MailAddress(), vb::Variant("Post Box Address"));
    EXPECT_EQ(card->get_PrefPhone(), vb::Variant("Mobile"));
    EXPECT_EQ(card->get_DispPhone(), vb::Variant("Work"));
    EXPECT_TRUE(card->get_IsIndividual());
    EXPECT_EQ(card->get_AddressColl()->get_Count(), 2);
    // Each load records two values: one set when the load starts and 0 when it ends.
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));

    // The filter is applied to the Contacts columns. Only Bo's CategoryID1 is 10, and the second
    // Refresh replaces the two cards loaded before.
    loaded->let_RefreshFilter("CategoryID1 = 10");
    loaded->Refresh();
    ASSERT_EQ(loaded->get_Count(), 1);
    // A numeric index is a position, so 1 is Bo. The text key "1" would mean ContactID 1, which is
    // not loaded.
    EXPECT_EQ(loaded->get_Item(vb::Variant(int32_t{1}))->get_FirstName(), vb::Variant("Bo"));

    // A contact without its options row ends the load; the pointer is put back all the same.
    execute("DELETE FROM ContactOpts WHERE ContactID = 2");
    pointers.clear();
    loaded->let_RefreshFilter("");
    // Contact 1 still loads before contact 2's missing options row raises 5. The earlier contents
    // were already cleared, so the deck ends up holding only Ann.
    expectVbError(5, [&] { loaded->Refresh(); }, "Tessadeck (clsOptionsColl.Item) (clsCardColl.Refresh)");
    EXPECT_EQ(loaded->get_Count(), 1);
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));

    // A load that fails before the hourglass shows still leaves the default pointer.
    pointers.clear();
    // Every later load in this test opens this file, which does not exist.
    tessadeck::Globals::gsDatabaseName = (dir / "missing.wks").string();
    EXPECT_THROW(loaded->Refresh(), vb::Error);
    EXPECT_EQ(pointers, (std::vector<int>{0}));
}

// Update and Refresh handle addresses before phones. A missing phone view raises 91 only after the
// address step has run.
TEST_F(WorkspaceCards, AMissingViewFailsOnlyWhenItsTurnComes) {
    auto deck = com::make<CardDeckImpl>();
    auto card = newCard("Ann", "Lee");
    add(*deck, card);
    com::ComPtr<_clsCPhoneColl> none;
    card->set_PhonesColl(none);
    expectVbError(91, [&] { card->Update(); });
    // Update deletes the contact's addresses and inserts them again, so their ids move from 1 and
    // 2 to 3 and 4.
    EXPECT_EQ(rows("SELECT AddressID FROM Addresses ORDER BY AddressID"), (Rows{{"3"}, {"4"}}))
        << "the addresses were rewritten before the phone view was needed";
    // The Phones rows are untouched: still the two rows written by Add.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Phones")[0][0], "2");

    // A new, empty view replaces the card's own. Refresh fills it from the rows before it fails on
    // the missing phone view.
    com::ComPtr<_clsCAddressColl> fresh = com::make<CAddressCollection>()->self();
    card->set_AddressColl(fresh);
    expectVbError(91, [&] { card->Refresh(); });
    EXPECT_EQ(fresh->get_Count(), 2) << "the address view was reloaded before the phone view was needed";
}

// Update writes the card's changed fields and rewrites its addresses and phones. Refresh reads the
// Contacts columns back but keeps the in-memory tag texts.
TEST_F(WorkspaceCards, CardUpdateRewritesRowsAndRefreshReloads) {
    auto deck = com::make<CardDeckImpl>();
    auto card = newCard("Ann", "Lee");
    deck->Add(card);
    card->let_Salutation("Dr");
    card->let_PrefPhone("Fax");
    card->let_MailAddress("Work Street Address");
    card->let_FirstName("");  // an emptied value leaves its column as stored
    // Empties the statement record so that only Update's statements are searched below.
    sent();
    card->Update();
    // Salutation is written. FirstName keeps "Ann" because an empty value is left out of the
    // update.
    EXPECT_EQ(rows("SELECT FirstName, Salutation FROM Contacts"), (Rows{{"Ann", "Dr"}}));
    // Fax is phone tag 3 from SetUp.
    EXPECT_EQ(rows("SELECT PhoneTagID FROM ContactOpts"), (Rows{{"3"}}));
    // MailAddress now names Work Street Address, so among the reinserted rows 3 and 4 the first
    // (Work) is flagged YES and the Post Box row NO.
    EXPECT_EQ(rows("SELECT AddressID, Mailing FROM Addresses ORDER BY AddressID"), (Rows{{"3", "YES"}, {"4", "NO"}}));
    // Phones are rewritten the same way: ids 1 and 2 become 3 and 4.
    EXPECT_EQ(rows("SELECT PhoneID FROM Phones ORDER BY PhoneID"), (Rows{{"3"}, {"4"}}));
    const auto statements = sent();
    // The address rewrite starts by deleting every address of contact 1.
    EXPECT_NE(std::find(statements.begin(), statements.end(), "DELETE FROM Addresses WHERE ContactID = 1"),
              statements.end());

    // Changed directly in the table; Inactive gets lower-case 'yes'.
    execute("UPDATE Contacts SET LastName = 'Changed', Inactive = 'yes'");
    card->Refresh();
    EXPECT_EQ(card->get_LastName(), vb::Variant("Changed"));
    EXPECT_TRUE(card->get_IsActive()) << "only \"YES\" exactly is inactive";
    EXPECT_EQ(card->get_PrefPhone(), vb::Variant("Fax")) << "Refresh leaves the tag texts alone";

    // With no options row, the card's own Refresh raises 9. The deck's load raised 5 for the same
    // missing row.
    execute("DELETE FROM ContactOpts");
    expectVbError(9, [&] { card->Refresh(); }, "Tessadeck (clsOptionsColl.Item) (clsCard.Refresh)");

    // A contact number that is not a number never reaches a statement.
    com::ComPtr<_clsLyrCard> odd = com::make<CardImpl>()->self();
    // Setting ContactID accepts any text. The check happens in Refresh, which raises 13 before any
    // statement is built.
    odd->let_ContactID("1 OR 1=1");
    expectVbError(13, [&] { odd->Refresh(); });
}

// Remove deletes a contact's rows from all four tables and drops the entry from the deck.
TEST_F(WorkspaceCards, DeckRemoveDeletesTheFourTablesRows) {
    auto deck = com::make<CardDeckImpl>();
    add(*deck, newCard("Ann", "Lee"));
    add(*deck, newCard("Bo", "Ng"));
    // Remove takes the ContactID as text.
    EXPECT_TRUE(deck->Remove("1"));
    EXPECT_EQ(deck->get_Count(), 1);
    for (const char* table : {"Contacts", "ContactOpts", "Addresses", "Phones"})
        EXPECT_EQ(rows(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ContactID = 1")[0][0], "0") << table;
    // Bo's two addresses remain; only contact 1's rows are gone.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Addresses")[0][0], "2");
    // An id with no stored contact raises 5 from the card's Delete.
    expectVbError(5, [&] { deck->Remove("7"); }, "Tessadeck (clsLyrCard.Delete)");
    // A key that is not a number raises 13 and deletes nothing, so contact 2 is still there.
    expectVbError(13, [&] { deck->Remove("2; DELETE FROM Contacts"); });
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Contacts")[0][0], "1");
}

// ---- kinds ------------------------------------------------------------------------------------

TEST_F(WorkspaceCards, KindsFileTheirCardsIntoTheSharedDeckWithTheirRoleRows) {
    // One deck is shared by all four kind collections. Each kind's Add files that kind's card into
    // it and writes the kind's role row.
    com::ComPtr<_clsLyrCardColl> deck = com::make<CardDeckImpl>()->self();
    auto others = com::make<OtherKindCollection>();
    auto owners = com::make<OwnerKindCollection>();
    auto tenants = com::make<TenantKindCollection>();
    auto trades = com::make<TradesKindCollection>();
    others->Refresh();
    // An empty workspace loads no Other kinds.
    EXPECT_EQ(others->get_Count(), 0);

    com::ComPtr<_clsLyrOther> other = com::make<OtherKind>()->self();
    other->set_ClientCard(newCard("Ann", "Lee"));
    // The card claims Owner, but the Other kind's Add stores "Other" with category 10, so the kind
    // decides the stored type.
    other->get_ClientCard()->let_ClientType("Owner");
    EXPECT_TRUE(others->Add(other, deck));
    // ClientID takes the new contact's id.
    EXPECT_EQ(other->get_ClientID(), vb::Variant(1));
    // The deck holds the very card object the kind holds.
    EXPECT_EQ(deck->get_Item(vb::Variant("1")), other->get_ClientCard());
    EXPECT_EQ(rows("SELECT ClientType, CategoryID1 FROM Contacts"), (Rows{{"Other", "10"}}));

    com::ComPtr<_clsLyrOwner> owner = com::make<OwnerKind>()->self();
    auto ownerCard = newCard("Bo", "Ng");
    owner->set_ClientCard(ownerCard);
    // Empties the record so that only this Add's statements are searched.
    sent();
    EXPECT_TRUE(owners->Add(owner, deck));
    auto statements = sent();
    // With no PaymentOption set, the insert names only ContactID.
    EXPECT_NE(std::find(statements.begin(), statements.end(), "INSERT INTO Owners (ContactID) VALUES(2)"),
              statements.end());
    // The first Owners row gets OwnerID 1.
    EXPECT_EQ(owner->get_OwnerID(), vb::Variant(1));

    com::ComPtr<_clsLyrOwner> payer = com::make<OwnerKind>()->self();
    auto payerCard = newCard("Cy", "Oh");
    payer->set_ClientCard(payerCard);
    // A PaymentOption of 0 still counts as set; it appears quoted in the insert below.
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
    // The apostrophes check quoting of Services; the TradesPerson row keeps the text unchanged.
    trade->let_Services("O'Brien's plumbing");
    EXPECT_TRUE(trades->Add(trade, deck));
    EXPECT_EQ(trade->get_TradesID(), vb::Variant(1));
    EXPECT_EQ(rows("SELECT ContactID, Services FROM TradesPerson"), (Rows{{"5", "O'Brien's plumbing"}}));
    // Five cards in the deck, one per kind object added.
    EXPECT_EQ(deck->get_Count(), 5);
    // A text key is the ContactID ("3" is payer's contact); the number 1 is the first position,
    // which holds owner.
    EXPECT_EQ(owners->get_Item(vb::Variant("3")), payer);
    EXPECT_EQ(owners->get_Item(vb::Variant(int32_t{1})), owner);

    // A fresh load: new objects with their role values, one per card of the kind.
    auto loadedOwners = com::make<OwnerKindCollection>();
    loadedOwners->let_RefreshFilter("1 = 0");  // stored only
    loadedOwners->Refresh();
    // Both owners load although the filter matches nothing.
    ASSERT_EQ(loadedOwners->get_Count(), 2);
    // Loaded kinds are keyed by ContactID text.
    auto loaded = loadedOwners->get_Item(vb::Variant("2"));
    // The load makes a new card object, not the one added earlier.
    EXPECT_NE(loaded->get_ClientCard(), ownerCard);
    // PaymentOption comes back as the text "0".
    EXPECT_EQ(loaded->get_PaymentOption(), vb::Variant("0"));
    EXPECT_EQ(loaded->get_OwnerID(), vb::Variant(1));
    auto loadedTenants = com::make<TenantKindCollection>();
    loadedTenants->Refresh();
    ASSERT_EQ(loadedTenants->get_Count(), 1);
    // The tenant's contact is 4. PropertyID was never set and loads as 0.
    EXPECT_EQ(loadedTenants->get_Item(vb::Variant("4"))->get_PropertyID(), vb::Variant(0));
    auto loadedTrades = com::make<TradesKindCollection>();
    loadedTrades->Refresh();
    // The trades kind is keyed by its contact, 5.
    EXPECT_EQ(loadedTrades->get_Item(vb::Variant("5"))->get_Services(), vb::Variant("O'Brien's plumbing"));

    // A loaded kind saves its own card, then reloads the deck's card of the same contact.
    loaded->let_FirstName("Bob");
    loaded->let_PaymentOption(3);
    EXPECT_FALSE(loaded->Update(deck));
    // The deck's card for contact 2 is ownerCard, the object added earlier, so the reload shows
    // "Bob" on it.
    EXPECT_EQ(ownerCard->get_FirstName(), vb::Variant("Bob"));
    EXPECT_EQ(rows("SELECT PaymentOption FROM Owners WHERE OwnerID = 1"), (Rows{{"3"}}));
    // Changed directly in the table, so only a reload can show the value.
    execute("UPDATE Owners SET PaymentOption = 5 WHERE OwnerID = 1");
    // The original owner object reads its role row again and sees 5.
    EXPECT_FALSE(owner->Refresh(deck));
    EXPECT_EQ(owner->get_PaymentOption(), vb::Variant("5"));

    // Remove: role rows, entry, then the card's rows through the deck.
    EXPECT_TRUE(owners->Remove("2", deck));
    // The role row goes together with the contact's own rows.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Owners WHERE ContactID = 2")[0][0], "0");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Contacts WHERE ContactID = 2")[0][0], "0");
    // The deck drops contact 2's card: 5 cards become 4.
    EXPECT_EQ(deck->get_Count(), 4);
    // An unknown contact raises 5 from the Other collection's Delete, and the deck keeps its 4
    // cards.
    expectVbError(5, [&] { others->Remove("9", deck); }, "Tessadeck (clsLyrOtherColl.Delete)");
    EXPECT_EQ(deck->get_Count(), 4);
}

// Role records reject bad values in their setters. Update and Add emit statements that are
// compared byte for byte.
TEST_F(WorkspaceCards, RoleRecordsCheckTheirValuesAndWriteExactStatements) {
    com::ComPtr<_clsOwners> owner = com::make<OwnersRecord>()->self();
    // Empty text for ContactID and "cash" for PaymentOption raise 13, and Null for OwnerID raises
    // 94. An empty PaymentOption is accepted.
    expectVbError(13, [&] { owner->let_ContactID(""); }, "frmFields.ContactID (clsOwners.ContactID)");
    expectVbError(94, [&] { owner->let_OwnerID(vb::Null); }, "frmFields.OwnerID (clsOwners.OwnerID)");
    expectVbError(13, [&] { owner->let_PaymentOption("cash"); }, "frmFields.PaymentOption (clsOwners.PaymentOption)");
    owner->let_PaymentOption("");
    owner->let_ContactID(12);
    owner->let_OwnerID(3);
    EXPECT_TRUE(owner->Update());
    // Only fields holding values go into SET, so the empty PaymentOption is left out. The key goes
    // into WHERE after "1 = 1", and the spacing is compared exactly.
    EXPECT_EQ(sent(), (std::vector<std::string>{"UPDATE Owners SET ContactID = 12  WHERE 1 = 1 AND OwnerID = 3 "}));

    com::ComPtr<_clsTradesPerson> trade = com::make<TradesPersonRecord>()->self();
    trade->let_ContactID(12);
    trade->let_Services("Plumbing");
    trade->let_TradespersonID(3);
    trade->let_ABN("");
    EXPECT_TRUE(trade->Update());
    // The empty ABN is left out of SET, and the key column is spelled TradesPersonID.
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "UPDATE TradesPerson SET ContactID = 12, Services = 'Plumbing'  WHERE 1 = 1 AND "
                          "TradesPersonID = 3 "}));
    expectVbError(13, [&] { trade->let_TradespersonID(""); }, "frmFields.TradesPersonID (clsTradesPerson.TradesPersonID)");

    com::ComPtr<_clsTenants> tenant = com::make<TenantsRecord>()->self();
    tenant->let_ContactID(4);
    auto tenants = com::make<TenantsCollection>();
    EXPECT_TRUE(tenants->Add(tenant));
    // Add sends the insert, then reads back the highest TenantID.
    EXPECT_EQ(sent(), (std::vector<std::string>{"INSERT INTO Tenants (ContactID) VALUES(4)",
                                                "SELECT MAX(TenantID) FROM Tenants"}));
    // After the Refresh below, the same "4" key finds the loaded tenant.
    expectVbError(5, [&] { tenants->get_Item(vb::Variant("4")); });  // appended without a key
    EXPECT_EQ(tenants->get_Item(vb::Variant(int32_t{1})), tenant);
    // A blank filter removes nothing and returns false.
    EXPECT_FALSE(tenants->Remove("   "));
    tenants->Refresh();
    // AgreementID was never set and loads as 0.
    EXPECT_EQ(tenants->get_Item(vb::Variant("4"))->get_AgreementID(), vb::Variant(0));
    // A second Tenants row for contact 4 makes the next load meet the same key twice, which raises
    // 457.
    execute("INSERT INTO Tenants (ContactID) VALUES(4)");
    expectVbError(457, [&] { tenants->Refresh(); }, "Tessadeck (clsTenantsColl.Refresh)");
}

// The program binds to these classes by identity and slot: each interface's members, one
// entry per name with its accessors in slot order (L let, G get, S set, M method).
std::string slots(const com::InterfaceInfo& info) {
    // The string starts with the interface id. Then comes one letter per accessor in declaration
    // order, for example "FirstName=LG" for a let followed by a get.
    std::string out = info.iid.toString();
    std::string last;
    for (const auto& m : info.members) {
        // Consecutive members of the same name share one entry. A name that came back after a
        // different one would be listed again.
        if (m.name != last) out += " " + m.name + "=";
        last = m.name;
        // Any other kind, methods included, is written as M.
        out += m.kind == com::InvokeKind::PropertyLet   ? "L"
               : m.kind == com::InvokeKind::PropertyGet ? "G"
               : m.kind == com::InvokeKind::PropertySet ? "S"
                                                        : "M";
    }
    return out;
}

TEST(WorkspaceCardInterfaces, KeepTheirIdentitiesAndSlotOrder) {
    // Shared runs of members, reused across the expected strings below.
    const std::string names = " ClientNotes=LG FirstName=LG MiddleName=LG LastName=LG";
    const std::string rest =
        " AddressColl=GS PhonesColl=GS IsActive=LG IsIndividual=LG PrefPhone=LG DispPhone=LG Salutation=LG"
        " MailAddress=LG PrefAddress=LG";
    const std::string common = names + rest;
    const std::string account = " AccountName=LG AccountNumber=LG AccountBSB=LG";
    const std::string methods = " Update=M Refresh=M";
    const std::string filters = " RefreshFilter=GL SortOrder=GL";
    const std::string collection = " Count=G Item=G NewEnum=G Add=M Refresh=M Remove=M";
    // Each string fixes both the interface id and the member order. _clsLyrCard, for example,
    // places ContactID between the name members and the rest.
    const std::pair<const com::InterfaceInfo*, std::string> cases[] = {
        {&_clsLyrCard::typeInfo(), "{430A75C9-90B4-4A44-B07E-4999FF1D99FF} ClientType=LG" + names + " ContactID=LG" + rest +
                                       " Occupation=LG Identification=LG" + account + methods},
        {&_clsLyrCardColl::typeInfo(), "{BDF2C27C-B889-4598-B31F-F681FABCB91C} Tag=GL" + filters + collection},
        {&_clsLyrOther::typeInfo(), "{C7F448A7-10F8-4073-A60E-F1667FE8D05B} ClientCard=SG" + common +
                                        " Occupation=LG Identification=LG ClientID=LG" + methods},
        {&_clsLyrOwner::typeInfo(), "{198E9F3F-9C44-42CC-A475-336AD17BD1B4} ClientCard=SG OwnerID=LG" + common +
                                        " Occupation=LG Identification=LG ClientID=LG PaymentOption=LG" + account +
                                        methods},
        {&_clsLyrTenant::typeInfo(), "{F5E7F54F-30C4-4F7F-8DAF-08888B2A3C5C} ClientCard=SG" + common +
                                         " Occupation=LG Identification=LG ClientID=LG TenantID=LG PropertyID=LG"
                                         " AgreementID=LG" + account + methods},
        {&_clsLyrTrades::typeInfo(), "{9705C8B5-364F-41CD-8A1A-81389D71A39C} ClientCard=SG TradesID=LG" + common +
                                         " Identification=LG" + account +
                                         " ClientID=LG PaymentOption=LG PaymentTerms=LG ABN=LG Services=LG" + methods},
        {&_clsLyrOtherColl::typeInfo(), "{51508DAC-0416-459E-8F66-9C26F62B0419}" + filters + collection},
        {&_clsLyrOwnerColl::typeInfo(), "{094035AE-1F3D-4724-AFF2-4773557EFAD7}" + filters + collection},
        {&_clsLyrTenantColl::typeInfo(), "{EFF0D237-62BA-47A2-8156-A0C52B925EE9}" + collection},
        {&_clsLyrTradesColl::typeInfo(), "{329F768B-70FC-4BB1-8171-D1F5E0436899}" + filters + collection},
        {&_clsInitClients::typeInfo(),
         "{048E3261-7C72-4669-A5C4-A662A7540C20} DefaultFeatures=LG databaseName=LG ContactID=LG resultID=LG"
         " LyrCardDeck=SG LyrOtherCards=SG LyrTenantCards=SG LyrTradesCards=SG LyrOwnerCards=SG"
         " HideClientWizard=M CloseClientWizard=M EditClientWizard=M"},
        {&_clsLyrManager::typeInfo(), "{D0BAE37C-92D4-4A0F-8308-DB9238AFBD3F} mbLoading=GL AccessLevel=LG"
                                          " Password=LG Username=LG ContactID=LG ManagerID=LG Other=LG Update=M"},
        {&_clsLyrManagerColl::typeInfo(), "{0A0C79C8-907C-4189-A05C-E9C70818697D}" + filters + collection},
        {&_clsCompanyInfo::typeInfo(),
         "{E68CC2BB-C442-45C2-9215-C52A033A5565} Preferences=LG NumberofUsers=LG DatabaseVersion=LG LastOpened=LG"
         " LastArchived=LG LastBatchRun=LG Logo=LG ACN=LG ABN=LG Phone=LG Zip=LG State=LG City=LG Address=LG"
         " CompanyName=LG UpdateCompanyDetails=M"},
    };
    // The interface name is printed on failure.
    for (const auto& [info, expected] : cases) EXPECT_EQ(slots(*info), expected) << info->name;
    // Class ids are checked on their own, apart from interface ids.
    const std::pair<com::GUID, const char*> classes[] = {
        {clsLyrCard::clsid, "{F6B219D2-5365-4745-B689-8D76064A6B87}"},
        {clsLyrCardColl::clsid, "{9523437C-DD2B-494B-890A-2C8B52C49BEC}"},
        {clsLyrOther::clsid, "{A82BCE13-8AD7-43A0-91AE-1E0F240FCB7C}"},
        {clsLyrOtherColl::clsid, "{7C5C36FE-F4F3-4A15-AC16-02D6440FC525}"},
        {clsLyrOwner::clsid, "{4AAD5D07-C8CA-475A-8E4C-337805BC575B}"},
        {clsLyrOwnerColl::clsid, "{D95D8F40-3280-4D39-80AC-A718E5A04C81}"},
        {clsLyrTenant::clsid, "{9AED2893-7041-4560-9F2B-3E1BA82F046F}"},
        {clsLyrTenantColl::clsid, "{C754912F-F362-4094-87E6-AF4A434BFF0D}"},
        {clsLyrTrades::clsid, "{F16DA29E-FA47-44FA-BAE5-A19376BA470D}"},
        {clsLyrTradesColl::clsid, "{B49B762D-996A-4B14-A491-007E6844A557}"},
        {clsInitClients::clsid, "{5015642D-5E98-48E5-8DEF-28A482F334D4}"},
        {clsLyrManager::clsid, "{EF26CCE7-6A96-4077-898D-0F32215F47D2}"},
        {clsLyrManagerColl::clsid, "{06159673-DE01-4EBA-9A61-D31F96139779}"},
        {clsCompanyInfo::clsid, "{EFF9FF5D-B744-4DCC-ADC8-42AE53FCBF40}"},
    };
    for (const auto& [clsid, expected] : classes) EXPECT_EQ(clsid.toString(), expected);
    // By the slot string, member 7 of _clsLyrCardColl is Item's get: Tag and RefreshFilter take 0
    // to 3, SortOrder 4 and 5, Count 6.
    EXPECT_NE(_clsLyrCardColl::typeInfo().members.at(7).dispId, com::DISPID_VALUE) << "Item is not the default member";
    // In _clsLyrManagerColl, Item's get is member 5 because there is no Tag, and it is the default
    // member.
    EXPECT_EQ(_clsLyrManagerColl::typeInfo().members.at(5).dispId, com::DISPID_VALUE);
}

// A handler that releases the last outside reference while the deck and a kind collection
// load: both stay alive until their member returns (checked under AddressSanitizer).
TEST_F(WorkspaceCards, ReleasingTheLastReferenceWhileLoadingIsSafe) {
    auto deck = com::make<CardDeckImpl>();
    add(*deck, newCard("Ann", "Lee"));
    add(*deck, newCard("Bo", "Ng"));
    // Drops the only reference to the deck that stored the two cards.
    deck.reset();

    com::ComPtr<_clsLyrCardColl> loading = com::make<CardDeckImpl>()->self();
    // The hook releases the only ComPtr while Refresh is running. The call goes through a raw
    // pointer, so the object has to keep itself alive until the call returns.
    vb::setDoEventsHook([&] { loading.reset(); });
    _clsLyrCardColl* raw = loading.get();
    raw->Refresh();
    // The hook ran during the load.
    EXPECT_FALSE(loading);

    com::ComPtr<_clsLyrTenantColl> tenants = com::make<TenantKindCollection>()->self();
    vb::setDoEventsHook([&] { tenants.reset(); });
    _clsLyrTenantColl* rawTenants = tenants.get();
    rawTenants->Refresh();
    // Cleared so that no hook outlives the locals it captures.
    vb::setDoEventsHook({});
    // No COM object made in this test remains alive.
    EXPECT_EQ(com::liveObjects(), 0);
}

}  // namespace
