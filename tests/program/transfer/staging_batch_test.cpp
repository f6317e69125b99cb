// A read phase that stops part-way, by a cancel or by a card the workspace refuses, leaves
// exactly the cards whose staging completed in the workspace file: seen through a separate
// SQLite connection of its own while the program still has the file open, so that only what
// the read phase committed counts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "state/globals.hpp"
#include "transfer_fixture.hpp"
#include "vb/hooks.hpp"

namespace transfertest {
namespace {

enum class Source { CompanyFile, ClientDatabase };
enum class Stop { Cancel, Failure };

struct StopCase {
    const char* name;
    Source source;
    Stop stop;
    int rows;    // cards or clients in the source
    int stopAt;  // the card being prepared when the cancel is confirmed, or the card refused
    int staged;  // cards whose staging completed
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// ContactID and LastName of every contact, in key order, through a connection of the test's own.
std::vector<std::pair<int, std::string>> committedContacts(const std::string& workspace) {
    sqlite3* db = nullptr;
    std::vector<std::pair<int, std::string>> rows;
    if (sqlite3_open_v2(workspace.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "opening " << workspace << ": " << (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ContactID, LastName FROM Contacts ORDER BY ContactID", -1, &query, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int(query, 0),
                              reinterpret_cast<const char*>(sqlite3_column_text(query, 1)));
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// The cards of the deck as ContactID and LastName, in deck order.
std::vector<std::pair<int, std::string>> deckContacts() {
    std::vector<std::pair<int, std::string>> rows;
    for (const vb::Variant& card : com::enumerate(static_cast<com::IDispatch*>(globals::CardDeck.get())))
        rows.emplace_back(com::get(card.object(), "ContactID").toLong(), com::get(card.object(), "LastName").text());
    return rows;
}

class StoppedRead : public TransferTest, public ::testing::WithParamInterface<StopCase> {
protected:
    // The number of distinct contacts with rows in `table`, and of its rows that belong to no
    // contact, through a connection of the test's own.
    int contactsIn(const std::string& table) {
        return world.sourceCount("SELECT COUNT(DISTINCT ContactID) FROM " + table, globals::WorkspacePath);
    }
    int orphansIn(const std::string& table) {
        return world.sourceCount("SELECT COUNT(*) FROM " + table + " WHERE ContactID NOT IN (SELECT ContactID FROM Contacts)",
                                 globals::WorkspacePath);
    }
};

TEST_P(StoppedRead, LeavesExactlyTheCompletedCardsInTheWorkspaceFile) {
    const StopCase c = GetParam();
    const std::string dbc = (dir / "clients.dbc").string();
    const bool clients = c.source == Source::ClientDatabase;
    if (clients) {
        makeClientDatabase(c.rows, dbc);
    } else {
        makeCompanyFile(c.rows);
    }
    connect();
    // The workspace refuses the contact row of the card read as number stopAt: that card's first
    // insert fails, so the read stops before anything of it is written.
    if (c.stop == Stop::Failure)
        sourceSql("CREATE TRIGGER refuse_card BEFORE INSERT ON Contacts WHEN (SELECT COUNT(*) FROM Contacts) >= " +
                      std::to_string(c.stopAt - 1) + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
                  globals::WorkspacePath);
    if (c.stop == Stop::Cancel) {
        // Confirmed while that card is prepared: it is still staged, then the read stops.
        const std::string caption = std::string(clients ? "Preparing Client " : "Preparing Contact ") +
                                    std::to_string(c.stopAt) + " of " + std::to_string(c.rows) + ".";
        display.onCaption = [this, caption](const std::string& text) {
            if (text == caption) cancelled = true;
        };
    }
    runTransfer(clients ? dbc : "");

    ASSERT_FALSE(globals::TransferCompleted);
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().front(), "Failed to complete read from MYOB Workspace.");
    ASSERT_EQ(globals::CardDeck->get_Count(), c.staged);

    const auto committed = committedContacts(globals::WorkspacePath);
    EXPECT_EQ(committed.size(), static_cast<size_t>(c.staged));
    EXPECT_EQ(committed, deckContacts()) << "the file holds the deck's cards, no more, no fewer";
    for (const char* table : {"ContactOpts", "Addresses", "Phones"}) {
        EXPECT_EQ(contactsIn(table), c.staged) << table;
        EXPECT_EQ(orphansIn(table), 0) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadPhases, StoppedRead,
    ::testing::Values(StopCase{"CompanyFileCancelledAtCard3", Source::CompanyFile, Stop::Cancel, 8, 3, 3},
                      StopCase{"CompanyFileRefusedAtCard4", Source::CompanyFile, Stop::Failure, 8, 4, 3},
                      // A larger deck: every card staged before the cancel, none after.
                      StopCase{"CompanyFileCancelledAtCard230", Source::CompanyFile, Stop::Cancel, 240, 230, 230},
                      StopCase{"ClientsCancelledAtClient2", Source::ClientDatabase, Stop::Cancel, 6, 2, 2},
                      StopCase{"ClientsRefusedAtClient3", Source::ClientDatabase, Stop::Failure, 6, 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace transfertest
