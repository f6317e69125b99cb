// The duplicate search of the export against the Outlook stand-in's contacts folder: each key in
// turn, and an empty key, which matches nothing, not even a stored contact whose key is empty.

#include <gmock/gmock.h>

#include "com/object.hpp"
#include "state/globals.hpp"
#include "transfer/duplicate_search.hpp"
#include "transfer/staging.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

struct SearchCase {
    const char* name;
    bool accountantsOffice;
    Props item;           // the new item's keys
    const char* found;    // FileAs of the stored contact found, or "" for none
    const char* lastSearch;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class DuplicateSearch : public TransferTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        // A contact the user made with an e-mail address only: every key empty.
        store({{"FileAs", "nameless"}, {"Email1Address", "someone@example.com"}});
        store({{"FileAs", "anna"}, {"User3", "SmiA001"}, {"FullName", "Anna Smithers"}, {"User2", "MYOBC1"}});
    }
    Dispatch folderItems() { return Dispatch(com::get(contactsFolder().get(), "Items").object()); }
    Dispatch newItem(const Props& props) {
        const Dispatch item = Dispatch(com::call(folderItems().get(), "Add", {vb::Variant(std::int32_t{2})}).object());
        for (const auto& [name, value] : props) com::let(item.get(), name, vb::Variant(value));
        return item;
    }
    void store(const Props& props) { com::call(newItem(props).get(), "Save"); }
};

TEST_P(DuplicateSearch, FindsByTheKeysAndNeverByAnEmptyOne) {
    const SearchCase& c = GetParam();
    const Dispatch item = newItem(c.item);
    std::string lastSearch = "before";
    const auto found = transfer::FindDuplicate(*folderItems(), *item, c.accountantsOffice, lastSearch);
    EXPECT_EQ(found ? prop(found, "FileAs") : "", c.found);
    EXPECT_EQ(lastSearch, c.lastSearch);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DuplicateSearch,
    ::testing::Values(
        SearchCase{"EveryKeyEmpty", false, {}, "", ""},
        SearchCase{"ByUser3", false, {{"User3", "SmiA001"}, {"FullName", "Someone Else"}}, "anna", "SmiA001"},
        SearchCase{"ByFullNameWhenUser3IsEmpty", false, {{"FullName", "Anna Smithers"}}, "anna", "Anna Smithers"},
        SearchCase{"ByFullNameWhenUser3FindsNone", false, {{"User3", "SmiA002"}, {"FullName", "Anna Smithers"}}, "anna",
                   "Anna Smithers"},
        SearchCase{"NoneWhenFullNameIsEmpty", false, {{"User3", "SmiA002"}}, "", ""},
        SearchCase{"ClientByUser2", true, {{"User2", "MYOBC1"}, {"User3", "nothing"}}, "anna", "MYOBC1"},
        SearchCase{"ClientWithEmptyUser2", true, {{"User3", "SmiA001"}, {"FullName", "Anna Smithers"}}, "", ""}),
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
    objects.CardDeck = com::make<ListDeck>(std::vector<com::ComPtr<_clsLyrCard>>{card})->self();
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
