// Company files of 32,768 cards or more: row numbers, row counts, card positions, the counters
// and the contact numbers that enter the duplicate key are 32-bit. A whole transfer of that
// many cards is too slow for a test under the sanitizers (transfer_bench runs 100,000 in a
// release build), so each 16-bit ceiling is crossed directly: a deck that reports 40,000 cards,
// a workspace whose contact numbers start past 32,767, a Cards table of 32,768 rows read and
// then cancelled.

#include <gmock/gmock.h>

#include <limits>

#include "com/object.hpp"
#include "dao/dao.hpp"
#include "state/globals.hpp"
#include "tessaline/workspace_password.hpp"
#include "transfer/long_arithmetic.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int32_t kLongMax = std::numeric_limits<std::int32_t>::max();

TEST(LongArithmetic, CountsPastSixteenBitsAndRaisesOverflowOnlyOutsideTheLongRange) {
    EXPECT_EQ(transfer::toLong(32768), 32768);
    EXPECT_EQ(transfer::addLong(32767, 1), 32768);
    EXPECT_EQ(transfer::addLong(100000, -1), 99999);
    EXPECT_EQ(transfer::progressPercent(1, 3), 25.0f);
    EXPECT_EQ(transfer::progressPercent(16384, 32767), 50.0f);
    for (auto call : {+[] { transfer::toLong(std::int64_t{kLongMax} + 1); }, +[] { transfer::addLong(kLongMax, 1); },
                      +[] { transfer::progressPercent(1, kLongMax); }}) {
        try {
            call();
            ADD_FAILURE() << "no overflow";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

// A stand-in deck that stages and holds cards like the real one but reports `count` cards.
class LargeDeck final : public com::Object<LargeDeck, _clsLyrCardColl> {
public:
    LargeDeck(com::ComPtr<_clsLyrCardColl> real, std::int32_t count) : real_(std::move(real)), count_(count) {}

    std::string get_Tag() override { return real_->get_Tag(); }
    void let_Tag(const std::string& v) override { real_->let_Tag(v); }
    std::string get_RefreshFilter() override { return real_->get_RefreshFilter(); }
    void let_RefreshFilter(const std::string& v) override { real_->let_RefreshFilter(v); }
    std::string get_SortOrder() override { return real_->get_SortOrder(); }
    void let_SortOrder(const std::string& v) override { real_->let_SortOrder(v); }
    int32_t get_Count() override { return count_; }
    com::ComPtr<_clsLyrCard> get_Item(const vb::Variant& i) override { return real_->get_Item(i); }
    com::ComPtr<com::IEnumVariant> get_NewEnum() override { return real_->get_NewEnum(); }
    bool Add(com::ComPtr<_clsLyrCard>& card) override { return real_->Add(card); }
    void Refresh() override { real_->Refresh(); }
    bool Remove(const std::string& filter) override { return real_->Remove(filter); }

private:
    com::ComPtr<_clsLyrCardColl> real_;
    std::int32_t count_;
};

TEST_F(TransferTest, ADeckOfFortyThousandCardsIsNumberedAndCounted) {
    makeCompanyFile(3);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    globals::CardDeck = com::make<LargeDeck>(globals::CardDeck, 40000)->self();
    runTransfer();

    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(globals::CardsTotal.value(), 40000);
    EXPECT_EQ(globals::CardsTransferred.value(), 3);
    EXPECT_THAT(display.captions, Contains("Transferring Contact 3 of 40000."));
    EXPECT_EQ(display.captions.back(), "Transfer Complete 3 of 40000 Contacts Added.");
    EXPECT_EQ(items(contactsFolder()).size(), 3u);
}

// Makes the new workspace number its next contact 40001: its numbers never go back, so one row
// added and removed moves them past 16 bits without 40,000 cards.
void numberContactsFrom40001() {
    auto db = dao::engine().OpenDatabase(globals::WorkspacePath, false, false,
                                         "MS Access;pwd=" + tessaline::workspacePassword());
    db->Execute("INSERT INTO Contacts (ContactID, LastName) VALUES (40000, 'placeholder')");
    db->Execute("DELETE FROM Contacts WHERE ContactID = 40000");
    db->Close();
}

// The workspace numbers its contacts past 32,767 once a company file holds that many cards:
// every contact still gets its key, and a second transfer finds each by it.
TEST_F(TransferTest, ContactNumbersPastSixteenBitsGiveEveryContactItsKey) {
    makeCompanyFile(6);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    numberContactsFrom40001();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("Error No:"))));
    EXPECT_EQ(globals::CardDeck->get_Item(vb::Variant(std::int32_t{1}))->get_ContactID().toLong(), 40001);
    const auto saved = items(contactsFolder());
    ASSERT_EQ(saved.size(), 6u);
    std::vector<std::string> keys;
    for (const Dispatch& item : saved) keys.push_back(prop(item, "User3"));
    EXPECT_THAT(keys, Contains(EndsWith("001")));
    EXPECT_THAT(keys, Contains(EndsWith("006")));
    for (const std::string& key : keys) EXPECT_GE(key.size(), 4u) << key;

    // Rule "0": every card finds its contact by that key and is rejected.
    sourceSql("UPDATE Cards SET LastName = LastName || ' renamed'");
    connect("15", "0");
    numberContactsFrom40001();
    runTransfer();
    EXPECT_EQ(globals::CardsRejected.value(), 6);
    EXPECT_EQ(items(contactsFolder()).size(), 6u);
}

// A Cards table of 32,768 rows is read and numbered; the read is cancelled after two cards to
// keep the test short.
TEST_F(TransferTest, ACardsTableOfThirtyTwoThousandSevenHundredSixtyEightRowsIsNumbered) {
    makeCompanyFile(32768);
    sourceSql("DELETE FROM Address");  // not needed to number the cards; halves the read
    connect();
    int staged = 0;
    display.onCaption = [&](const std::string& caption) {
        if (caption.rfind("Preparing Contact ", 0) == 0 && ++staged == 2) cancelled = true;
    };
    runTransfer();

    EXPECT_THAT(display.captions, Contains("Preparing Contact 2 of 32768."));
    EXPECT_THAT(display.captions, Each(Not(HasSubstr("Read Failed"))));
    EXPECT_EQ(globals::CardDeck->get_Count(), 2);
    EXPECT_THAT(prompts(), ::testing::ElementsAre("Failed to complete read from MYOB Workspace."));
}

}  // namespace
}  // namespace transfertest
