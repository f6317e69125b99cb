// A card's kind, chosen by its MYOB card type, decides the kind text its staged card carries,
// the card-type filter bit that lets it through and the sub-folder it lands in: letter case
// counts, and every type but C, S and E is the Other kind.

#include <gmock/gmock.h>

#include "state/globals.hpp"
#include "transfer_fixture.hpp"

namespace transfertest {
namespace {

struct KindCase {
    const char* cardType;
    const char* clientType;  // what the kind collection writes into the staged card
    const char* folder;      // with one folder per type
};

constexpr KindCase kCases[] = {
    {"C", "Tenant", "MYOB Customers"}, {"S", "Owner", "MYOB Suppliers"}, {"E", "Trades", "MYOB Employees"},
    {"P", "Other", "MYOB Personal"},   {"c", "Other", "MYOB Personal"},  {"X", "Other", "MYOB Personal"},
};
constexpr int kCount = static_cast<int>(std::size(kCases));

TEST_F(TransferTest, EachCardTypeStagesItsKindAndLandsInItsKindsFolder) {
    makeCompanyFile(kCount);
    for (int i = 0; i < kCount; ++i)
        sourceSql(std::string("UPDATE Cards SET IsInactive = 'N', CardTypeID = '") + kCases[i].cardType +
                  "', CardIdentification = 'K" + std::to_string(i + 1) + "' WHERE CardRecordID = " +
                  std::to_string(i + 1));
    connect("15", "2", "1");
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());

    ASSERT_EQ(globals::CardDeck->get_Count(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const KindCase& c = kCases[i];
        SCOPED_TRACE(c.cardType);
        EXPECT_EQ(globals::CardDeck->get_Item(vb::Variant(std::int32_t{i + 1}))->get_ClientType().text(), c.clientType);
        const Dispatch item = itemWhere(subFolder(c.folder), "User1", "K" + std::to_string(i + 1));
        ASSERT_TRUE(item);
        EXPECT_EQ(prop(item, "User2"), std::string("MYOB") + c.cardType);
    }

    // The personal filter bit lets through every card of the Other kind, and only those.
    connect("2", "2", "1");
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_EQ(globals::CardsTransferred.value(), 3);
    EXPECT_EQ(globals::ContactsUpdated.value(), 3);
}

}  // namespace
}  // namespace transfertest
