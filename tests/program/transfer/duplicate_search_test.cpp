// The duplicate search of the export against the Outlook stand-in's contacts folder: each key in
// turn, and an empty key, which matches nothing, not even a stored contact whose key is empty;
// among several matches of a key the card's own contact, never one saved for another card.

#include <gmock/gmock.h>

#include <array>
#include <map>

#include "com/object.hpp"
#include "state/globals.hpp"
#include "transfer/duplicate_search.hpp"
#include "transfer/outlook_export.hpp"
#include "transfer/staging.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

struct SearchCase {
    const char* name;
    bool accountantsOffice;
    Props item;                      // the new item's keys
    std::vector<const char*> saved;  // FileAs of the stored contacts this transfer saved
    const char* found;               // FileAs of the stored contact found, or "" for none
    const char* lastSearch;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class DuplicateSearch : public TransferTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        items_ = Dispatch(com::get(contactsFolder().get(), "Items").object());
        // A contact the user made with an e-mail address only: every key empty.
        store({{"FileAs", "nameless"}, {"Email1Address", "someone@example.com"}});
        store({{"FileAs", "anna"}, {"User3", "SmiA001"}, {"FullName", "Anna Smithers"}, {"User2", "MYOBC1"}});
        // Cards 1 and 1001 share their User3; two client codes differ only in letter case.
        store({{"FileAs", "john"}, {"User3", "SmiJ001"}, {"FullName", "John Smith"}, {"User1", "CUS000001"},
               {"User2", "MYOBab"}});
        store({{"FileAs", "jane"}, {"User3", "SmiJ001"}, {"FullName", "Jane Smithers"}, {"User1", "CUS001001"},
               {"User2", "MYOBAB"}});
        // A contact the user made by hand, no User1..User3.
        store({{"FileAs", "by hand"}, {"FullName", "John Smith"}});
    }
    static Dispatch newItem(const Dispatch& items, const Props& props) {
        const Dispatch item = Dispatch(com::call(items.get(), "Add", {vb::Variant(std::int32_t{2})}).object());
        for (const auto& [name, value] : props) com::let(item.get(), name, vb::Variant(value));
        return item;
    }
    // Stored before the transfer: through Items of their own, which the search does not pass over.
    void store(const Props& props) {
        const Dispatch items(com::get(contactsFolder().get(), "Items").object());
        com::call(newItem(items, props).get(), "Save");
    }
    // Saved by this transfer: through the Items the search uses.
    void saveThroughTheSearchsItems(const char* fileAs) {
        for (const vb::Variant& entry : com::enumerate(items_.get())) {
            const Dispatch stored(entry.object());
            if (prop(stored, "FileAs") == fileAs) com::call(stored.get(), "Save");
        }
    }

    Dispatch items_;
};

TEST_P(DuplicateSearch, FindsTheCardsOwnContactByTheKeysAndNeverByAnEmptyOne) {
    const SearchCase& c = GetParam();
    transfer::PassOverSavedContacts(*items_);
    for (const char* fileAs : c.saved) saveThroughTheSearchsItems(fileAs);
    const Dispatch item = newItem(items_, c.item);
    std::string lastSearch = "before";
    const auto found = transfer::FindDuplicate(*items_, *item, c.accountantsOffice, lastSearch);
    EXPECT_EQ(found ? prop(found, "FileAs") : "", c.found);
    EXPECT_EQ(lastSearch, c.lastSearch);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DuplicateSearch,
    ::testing::Values(
        SearchCase{"EveryKeyEmpty", false, {}, {}, "", ""},
        SearchCase{"ByUser3", false, {{"User3", "SmiA001"}, {"FullName", "Someone Else"}}, {}, "anna", "SmiA001"},
        SearchCase{"ByFullNameWhenUser3IsEmpty", false, {{"FullName", "Anna Smithers"}}, {}, "anna", "Anna Smithers"},
        SearchCase{"ByFullNameWhenUser3FindsNone", false, {{"User3", "SmiA002"}, {"FullName", "Anna Smithers"}}, {},
                   "anna", "Anna Smithers"},
        SearchCase{"NoneWhenFullNameIsEmpty", false, {{"User3", "SmiA002"}}, {}, "", ""},
        SearchCase{"ClientByUser2", true, {{"User2", "MYOBC1"}, {"User3", "nothing"}}, {}, "anna", "MYOBC1"},
        SearchCase{"ClientWithEmptyUser2", true, {{"User3", "SmiA001"}, {"FullName", "Anna Smithers"}}, {}, "", ""},
        // Several matches of one key.
        SearchCase{"TheMatchWithTheCardsIdentification", false, {{"User3", "SmiJ001"}, {"User1", "CUS001001"}}, {},
                   "jane", "SmiJ001"},
        SearchCase{"TheFirstMatchWhenNoneHasTheCardsIdentification", false,
                   {{"User3", "SmiJ001"}, {"User1", "CUS000002"}}, {}, "john", "SmiJ001"},
        SearchCase{"TheFirstMatchWhenTheCardHasNoIdentification", false, {{"User3", "smij001"}}, {}, "john", "smij001"},
        SearchCase{"NeverAContactSavedForAnotherCard", false, {{"User3", "SmiJ001"}, {"User1", "CUS000001"}}, {"john"},
                   "jane", "SmiJ001"},
        SearchCase{"TheNextKeyWhenEveryMatchIsSaved", false,
                   {{"User3", "SmiJ001"}, {"FullName", "John Smith"}, {"User1", "CUS000003"}}, {"john", "jane"},
                   "by hand", "John Smith"},
        SearchCase{"NoneWhenEveryMatchOfEveryKeyIsSaved", false, {{"User3", "SmiA001"}, {"FullName", "Anna Smithers"}},
                   {"anna"}, "", "Anna Smithers"},
        SearchCase{"AContactMadeByHandByItsFullName", false, {{"User3", "SmiJ002"}, {"FullName", "JOHN SMITH"}}, {"john"},
                   "by hand", "JOHN SMITH"},
        SearchCase{"TheClientCodeInItsOwnLetterCase", true, {{"User2", "MYOBAB"}}, {}, "jane", "MYOBAB"},
        SearchCase{"TheFirstClientCodeInAnotherLetterCase", true, {{"User2", "MYOBAb"}}, {}, "john", "MYOBAb"},
        SearchCase{"NoClientCodeSavedForAnotherClient", true, {{"User2", "MYOBAB"}}, {"jane"}, "john", "MYOBAB"}),
    [](const auto& info) { return std::string(info.param.name); });

// A deck of the cards given, in order.
class ListDeck final : public com::Object<ListDeck, _clsLyrCardColl> {
public:
    explicit ListDeck(std::vector<com::ComPtr<_clsLyrCard>> cards) : cards_(std::move(cards)) {}

    std::string get_Tag() override { return ""; }
    void let_Tag(const std::string&) override {}
    std::string get_RefreshFilter() override { return ""; }
    void let_RefreshFilter(const std::string&) override {}
    std::string get_SortOrder() override { return ""; }
    void let_SortOrder(const std::string&) override {}
    int32_t get_Count() override { return static_cast<int32_t>(cards_.size()); }
    com::ComPtr<_clsLyrCard> get_Item(const vb::Variant& i) override { return cards_.at(static_cast<size_t>(i.toLong() - 1)); }
    com::ComPtr<com::IEnumVariant> get_NewEnum() override {
        std::vector<vb::Variant> items;
        for (const auto& card : cards_) items.emplace_back(static_cast<com::IDispatch*>(card.get()));
        return com::make<com::SnapshotEnum>(std::move(items))->self();
    }
    bool Add(com::ComPtr<_clsLyrCard>&) override { return false; }
    void Refresh() override {}
    bool Remove(const std::string&) override { return false; }

private:
    std::vector<com::ComPtr<_clsLyrCard>> cards_;
};

struct HandCard {
    std::int32_t contactId;
    const char* last;
    const char* first;  // a company's contact person
    bool individual;
    const char* identification;
};

// A staged card as the read phase makes it, with only a mobile number among its phones.
com::ComPtr<_clsLyrCard> makeCard(const HandCard& c, const std::string& mobile) {
    auto card = transfer::newCard();
    card->let_ClientType(vb::Variant("Tenant"));
    card->let_Identification(vb::Variant(std::string("C,") + c.identification + ","));
    card->let_LastName(vb::Variant(c.last));
    card->let_FirstName(vb::Variant(c.first));
    card->let_IsIndividual(c.individual);
    card->let_IsActive(true);
    card->let_ContactID(vb::Variant(c.contactId));
    auto phone = transfer::newPhone();
    transfer::tagPhone(*phone, transfer::kHeadOfficeOrMobileTag);
    phone->let_PhoneNum(vb::Variant(mobile));
    auto phones = transfer::newPhoneColl();
    phones->Add(phone);
    card->set_PhonesColl(phones);
    auto addresses = transfer::newAddressColl();
    card->set_AddressColl(addresses);
    return card;
}

// Identifications of the four cards: their own, or MYOB's "*None" for each, when User1 cannot
// tell the contacts apart and the folder's order must.
struct Identifications {
    const char* name;
    std::array<const char*, 4> ids;
};
void PrintTo(const Identifications& c, std::ostream* os) { *os << c.name; }

class TwoCardsOneKey : public TransferTest, public ::testing::WithParamInterface<Identifications> {};

// Card 1 John Smith and card 1001 Jane Smithers share the User3 SmiJ001; two companies whose
// contact person is John Smith share his FullName. Each keeps a contact of its own, in an empty
// book and again when the same cards come a second time.
TEST_P(TwoCardsOneKey, EveryCardKeepsAContactOfItsOwn) {
    const auto ids = GetParam().ids;
    const std::vector<HandCard> cards = {{1, "Smith", "John", true, ids[0]},
                                         {1001, "Smithers", "Jane", true, ids[1]},
                                         {3, "Acme Ltd", "John Smith", false, ids[2]},
                                         {4, "Bolt Ltd", "John Smith", false, ids[3]}};
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        connect("15", "2");
        std::vector<com::ComPtr<_clsLyrCard>> deck;
        for (const HandCard& c : cards) deck.push_back(makeCard(c, std::string(run) + " " + c.last));
        globals::CardDeck = com::make<ListDeck>(deck)->self();
        ASSERT_TRUE(transfer::Export2Outlook(session)) << ::testing::PrintToString(logLines());

        const bool again = std::string(run) == "second";
        EXPECT_EQ(globals::CardsTransferred.value(), 4);
        EXPECT_EQ(globals::ContactsUpdated.value(), again ? 4 : 0);
        EXPECT_EQ(globals::CardsRejected.value(), 0);
        std::map<std::string, std::string> mobiles;
        for (const Dispatch& item : items(contactsFolder())) {
            const std::string company = prop(item, "CompanyName");
            mobiles[company.empty() ? prop(item, "LastName") : company] = prop(item, "MobileTelephoneNumber");
        }
        const std::string r = run;
        EXPECT_EQ(mobiles, (std::map<std::string, std::string>{{"Smith", r + " Smith"},
                                                                {"Smithers", r + " Smithers"},
                                                                {"Acme Ltd", r + " Acme Ltd"},
                                                                {"Bolt Ltd", r + " Bolt Ltd"}}));
        EXPECT_EQ(items(contactsFolder()).size(), 4u);
    }
    EXPECT_EQ(prop(itemWhere(contactsFolder(), "LastName", "Smith"), "User3"), "SmiJ001");
    EXPECT_EQ(prop(itemWhere(contactsFolder(), "LastName", "Smithers"), "User3"), "SmiJ001");
}

INSTANTIATE_TEST_SUITE_P(Identifications, TwoCardsOneKey,
                         ::testing::Values(Identifications{"Own", {"CUS000001", "CUS001001", "CUS000003", "CUS000004"}},
                                           Identifications{"None", {"*None", "*None", "*None", "*None"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A card whose mapping stops before its keys (here a contact number that is no number) leaves
// User3 and FullName empty. Under rule "2" it once replaced the user's own contact without a
// full name; it is now saved as a contact of its own.
TEST_F(TransferTest, ACardWithEmptyKeysReplacesNoContactWhoseKeysAreEmpty) {
    makeCompanyFile(1);
    connect("15", "2");
    {
        const Dispatch all = Dispatch(com::get(contactsFolder().get(), "Items").object());
        const Dispatch mine = Dispatch(com::call(all.get(), "Add", {vb::Variant(std::int32_t{2})}).object());
        com::let(mine.get(), "Email1Address", vb::Variant("me@example.com"));
        com::let(mine.get(), "Body", vb::Variant("my own contact"));
        com::call(mine.get(), "Save");
    }
    auto card = transfer::newCard();
    card->let_ClientType(vb::Variant("Tenant"));
    card->let_Identification(vb::Variant("C,CUS000001,www.example.com"));
    card->let_MiddleName(vb::Variant("card@example.com"));
    card->let_LastName(vb::Variant("Smithers"));
    card->let_FirstName(vb::Variant("Anna"));
    card->let_IsIndividual(true);
    card->let_ContactID(vb::Variant("not a number"));
    globals::CardDeck = com::make<ListDeck>(std::vector<com::ComPtr<_clsLyrCard>>{card})->self();
    runTransfer();

    EXPECT_TRUE(globals::TransferCompleted);
    EXPECT_EQ(globals::ContactsUpdated.value(), 0);
    EXPECT_EQ(globals::CardsTransferred.value(), 1);
    const Dispatch mine = itemWhere(contactsFolder(), "Body", "my own contact");
    ASSERT_TRUE(mine);
    EXPECT_EQ(prop(mine, "Email1Address"), "me@example.com");
    EXPECT_EQ(prop(mine, "User2"), "");
    EXPECT_TRUE(itemWhere(contactsFolder(), "Email1Address", "card@example.com"));
    // The mapping's report names the card, whose full name it never reached.
    EXPECT_THAT(logLines(), ::testing::Contains(::testing::HasSubstr(
                                " - Method Name: FrmTransfer.objMapOutlookContact - Custom Msg: Error Mapping MYOB "
                                "Client/Card to Outlook Contact with FullName= At contact not a number (Smithers,Anna).")));
}

}  // namespace
}  // namespace transfertest
