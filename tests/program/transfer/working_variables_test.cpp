// The program-wide working variables a transfer keeps: the source tables and the row being
// read, the card being staged and its kind object, and the export's loop variable, looked at
// every time the transfer yields to the message loop and every time it sends the workspace a
// statement.

#include <gmock/gmock.h>

#include <map>
#include <optional>

#include "dao/dao.hpp"
#include "state/globals.hpp"
#include "transfer_fixture.hpp"
#include "vb/hooks.hpp"

namespace transfertest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What the working variables held at one yield or statement, with the caption shown then.
struct Moment {
    std::string caption;
    bool cardsTable, addressTable, clientsTable;
    std::optional<std::int32_t> row;      // CurrentMYOBCard's CardRecordID / CurrentAOClient's Id_client
    std::optional<std::int32_t> address;  // CurrentMYOBAddress's CardRecordID
    bool building;                        // CurrentCard holds a card
    const _clsLyrCard* card;              // the card CurrentCard holds
    std::string kind;      // the kind variable whose object wraps the card being built
    std::string kindsSet;  // the kind variables holding an object (LoadWorkspaceObjects fills all four)
    bool statement = false;  // looked at as a statement was sent, not at a yield
};

// The kind object's card, when the variable holds one.
template <class Kind>
const _clsLyrCard* cardOf(const com::ComPtr<Kind>& kind) {
    return kind ? kind->get_ClientCard().get() : nullptr;
}

class WorkingVariables : public TransferTest {
protected:
    std::vector<Moment> moments;

    void watch() {
        vb::setDoEventsHook([this] { look(false); });
        dao::setStatementObserver([this](const std::string&) { look(true); });
    }
    void TearDown() override {
        dao::setStatementObserver({});
        TransferTest::TearDown();
    }
    void look(bool statement) {
        Moment m{display.captions.empty() ? "" : display.captions.back(),
                 bool(globals::MYOBCardsColl), bool(globals::MYOBAddressColl), bool(globals::AOClientsColl),
                 std::nullopt, std::nullopt, bool(globals::CurrentCard), globals::CurrentCard.get(), "", ""};
        if (globals::CurrentMYOBCard) m.row = globals::CurrentMYOBCard->get_CardRecordID().toLong();
        if (globals::CurrentAOClient) m.row = globals::CurrentAOClient->get_Id_client().toLong();
        if (globals::CurrentMYOBAddress) m.address = globals::CurrentMYOBAddress->get_CardRecordID().toLong();
        const std::pair<const char*, const _clsLyrCard*> kinds[] = {
            {"Tenant", cardOf(globals::CurrentTenant)}, {"Owner", cardOf(globals::CurrentOwner)},
            {"Trades", cardOf(globals::CurrentTrades)}, {"Other", cardOf(globals::CurrentOther)}};
        for (const auto& [name, card] : kinds) {
            if (card && card == m.card) m.kind += name;
        }
        if (globals::CurrentTenant) m.kindsSet += "Tenant";
        if (globals::CurrentOwner) m.kindsSet += "Owner";
        if (globals::CurrentTrades) m.kindsSet += "Trades";
        if (globals::CurrentOther) m.kindsSet += "Other";
        m.statement = statement;
        moments.push_back(m);
    }
    std::vector<Moment> at(const std::string& caption) const {
        std::vector<Moment> out;
        for (const Moment& m : moments)
            if (m.caption == caption) out.push_back(m);
        return out;
    }
    void expectSourcesReleased() {
        EXPECT_FALSE(globals::MYOBCardsColl);
        EXPECT_FALSE(globals::CurrentMYOBCard);
        EXPECT_FALSE(globals::MYOBAddressColl);
        EXPECT_FALSE(globals::CurrentMYOBAddress);
        EXPECT_FALSE(globals::DataFileInfoColl);
        EXPECT_FALSE(globals::DataFileInfoRec);
        EXPECT_FALSE(globals::AOClientsColl);
        EXPECT_FALSE(globals::CurrentAOClient);
    }
};

TEST_F(WorkingVariables, MyobReadKeepsTheTablesTheRowTheCardAndItsKindExportWalksWithCurrentCard) {
    makeCompanyFile(8);  // card 5 has only a location-2 address, card 8 none
    connect();
    watch();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());

    auto afterAddresses = at("Reading Addresses from ");
    std::erase_if(afterAddresses, [](const Moment& m) { return m.statement; });  // the table's own read
    ASSERT_EQ(afterAddresses.size(), 1u);
    EXPECT_TRUE(afterAddresses[0].cardsTable && afterAddresses[0].addressTable);
    EXPECT_FALSE(afterAddresses[0].row);

    const std::map<std::int32_t, std::string> kinds = {{1, "Tenant"}, {2, "Owner"}, {3, "Trades"}, {4, "Other"},
                                                       {5, "Tenant"}, {6, "Owner"},  {7, "Tenant"}, {8, "Trades"}};
    for (const auto& [id, kind] : kinds) {
        SCOPED_TRACE("card " + std::to_string(id));
        const auto during = at("Preparing Contact " + std::to_string(id) + " of 8.");
        ASSERT_GE(during.size(), 2u) << "the kind collection's Add writes the card, then the card's own yield";
        // While its kind collection writes it: the card in CurrentCard, its kind object set.
        EXPECT_TRUE(std::any_of(during.begin(), during.end() - 1,
                                [&kind = kind](const Moment& m) { return m.building && m.kind == kind; }));
        for (const Moment& m : during) {
            EXPECT_EQ(m.row, id);
            EXPECT_TRUE(m.cardsTable && m.addressTable);
            if (id == 5 || id == 8) {
                EXPECT_FALSE(m.address);
            } else {
                EXPECT_EQ(m.address, id);
            }
        }
        // The card's own yield: the card and its kind object are let go of.
        EXPECT_FALSE(during.back().building);
        EXPECT_THAT(during.back().kindsSet, Not(HasSubstr(kind)));
    }

    // The export's loop variable is each card of the deck in turn.
    for (std::int32_t k = 1; k <= 8; ++k) {
        const auto exporting = at("Transferring Contact " + std::to_string(k) + " of 8.");
        ASSERT_FALSE(exporting.empty()) << k;
        EXPECT_EQ(exporting.back().card, globals::CardDeck->get_Item(vb::Variant(k)).get()) << k;
        EXPECT_FALSE(exporting.back().cardsTable) << "the read's tables are gone";
    }
    EXPECT_FALSE(globals::CurrentCard) << "nothing once the walk has ended";
    expectSourcesReleased();
    EXPECT_FALSE(globals::CurrentTenant || globals::CurrentOwner || globals::CurrentTrades || globals::CurrentOther)
        << "each kind staged a card and was let go of";
}

TEST_F(WorkingVariables, AccountantsOfficeReadKeepsTheTableTheClientAndItsTenant) {
    const std::string dbc = (dir / "clients.dbc").string();
    makeClientDatabase(3, dbc);
    connect();
    watch();
    runTransfer(dbc);
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());

    for (std::int32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE("client " + std::to_string(id));
        const auto during = at("Preparing Client " + std::to_string(id) + " of 3.");
        ASSERT_GE(during.size(), 2u);
        EXPECT_TRUE(std::any_of(during.begin(), during.end() - 1,
                                [](const Moment& m) { return m.building && m.kind == "Tenant"; }));
        for (const Moment& m : during) {
            EXPECT_EQ(m.row, id);
            EXPECT_TRUE(m.clientsTable);
        }
        EXPECT_FALSE(during.back().building);
        EXPECT_THAT(during.back().kindsSet, Not(HasSubstr("Tenant")));
    }
    expectSourcesReleased();
}

TEST_F(WorkingVariables, ACancelledReadLetsGoOfItsSources) {
    makeCompanyFile(4);
    connect();
    display.onCaption = [&](const std::string& caption) {
        if (caption == "Preparing Contact 2 of 4.") cancelled = true;
    };
    runTransfer();
    EXPECT_FALSE(globals::TransferCompleted);
    expectSourcesReleased();
    EXPECT_FALSE(globals::CurrentCard);
}

}  // namespace
}  // namespace transfertest
