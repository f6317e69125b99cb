// The client collection: its query, rows and keys, the yield per row, Item by position, Add,
// the search lists, and how failures leave it.

#include <gtest/gtest.h>

#include "ao_clients_fixture.hpp"
#include "case_names.hpp"
#include "com/create.hpp"
#include "vb/hooks.hpp"
#include "vb_error_matchers.hpp"

namespace {

using aotest::clientTable;
using aotest::kAllClients;
using recordlibtest::create;
using testenv::expectVbError;

// Fixture for the client collection tests. The tests use script() to set what the data layer
// answers and sent() to read the statements it sent; the DoEvents hook is cleared because one test
// installs a hook that captures its locals.
class ClientsCollection : public recordlibtest::ScriptedTest {
protected:
    void TearDown() override { vb::setDoEventsHook({}); }
};

// One query case: the filter and sort order set on the collection, and the exact statement they
// have to produce.
struct QueryCase {
    const char* name;
    std::string filter, sort, query;
};

// Prints only the case name, so failure messages identify the case.
std::ostream& operator<<(std::ostream& os, const QueryCase& c) { return os << c.name; }

class ClientsQueries : public ClientsCollection, public ::testing::WithParamInterface<QueryCase> {};

// Each case scripts an empty result for its expected query only, so the statement sent has to
// match exactly; the recordset is still closed once when there are no rows.
TEST_P(ClientsQueries, AppendFilterAndSortOrderAsGiven) {
    const QueryCase& c = GetParam();
    script().results[c.query] = clientTable({});
    auto clients = create<clsAOClientsColl>();
    clients->let_RefreshFilter(c.filter);
    clients->let_SortOrder(c.sort);
    clients->Refresh();
    EXPECT_EQ(sent(), (std::vector<std::string>{c.query}));
    EXPECT_EQ(clients->get_Count(), 0);
    EXPECT_EQ(script().recordsetsClosed, 1);
}

// The texts pin down spacing as well as content. For example, with a sort order but no filter, the
// base "SELECT  * FROM clients " is followed by " ORDER BY surname", which leaves two spaces
// before ORDER.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClientsQueries,
    ::testing::Values(QueryCase{"Neither", "", "", "SELECT  * FROM clients "},
                      QueryCase{"FilterOnly", "surname = 'Ng'", "", "SELECT  * FROM clients WHERE surname = 'Ng'"},
                      QueryCase{"SortOrderOnly", "", "surname", "SELECT  * FROM clients  ORDER BY surname"},
                      QueryCase{"FilterAndSortOrder", "balmonth > 3", "clientcode DESC",
                                "SELECT  * FROM clients WHERE balmonth > 3 ORDER BY clientcode DESC"}),
    recordlibtest::caseName);

// Checks how columns are read: Null text becomes "", a Null unchecked column stays Null, a value
// the property refuses ("abc" for current, 40000 for balmonth) leaves it Empty without dropping
// the row, and columns the row does not set arrive with clientTable's values.
TEST_F(ClientsCollection, FillsEachRecordAndHoldsItUnderItsClientCode) {
    script().results[kAllClients] = clientTable({
        {{"clientcode", "B2"}, {"surname", vb::Null}, {"startdate", vb::Null}, {"current", "abc"}},
        {{"clientcode", "I3"}, {"surname", "O'Neill"}, {"balmonth", 40000}, {"u_website", "www"}},
    });
    auto clients = create<clsAOClientsColl>();
    std::vector<int32_t> countsAtYield;
    // Records Count at each yield; {1, 2} shows that each row is added before its own yield.
    vb::setDoEventsHook([&] { countsAtYield.push_back(clients->get_Count()); });
    clients->Refresh();

    ASSERT_EQ(clients->get_Count(), 2);
    EXPECT_EQ(countsAtYield, (std::vector<int32_t>{1, 2})) << "one yield per row, after the row is held";
    auto first = clients->get_Item(1);
    EXPECT_EQ(first->get_Clientcode(), vb::Variant("B2"));
    EXPECT_EQ(first->get_Surname(), vb::Variant(""));       // Null text read as ""
    EXPECT_TRUE(first->get_Startdate().isNull());           // Null unchecked read as Null
    EXPECT_TRUE(first->get_Current().isEmpty());            // refused value: left Empty, row held
    EXPECT_EQ(first->get_Tax_client(), vb::Variant(1));
    EXPECT_EQ(first->get_Agentcd(), vb::Variant("agentcd-text"));
    auto second = clients->get_Item(2);
    EXPECT_EQ(second->get_Surname(), vb::Variant("O'Neill"));
    EXPECT_TRUE(second->get_Balmonth().isEmpty());
    // The user-defined columns other than U_account stay Empty even when the row holds a value, as
    // u_website does here.
    for (const char* unread : {"U_bustype", "U_dirnks", "U_website", "U_letter", "U_date", "U_age", "U_dob", "U_fee",
                               "U_incomera", "U_marstat", "U_noofdir", "U_occup", "U_turnover"})
        EXPECT_TRUE(com::get(second.get(), unread).isEmpty()) << unread;
    EXPECT_EQ(second->get_U_account(), vb::Variant("u_account-text"));
    EXPECT_EQ(script().recordsetsClosed, 1);

    // The records were filled while loading: an Update writes only what changes afterwards.
    second->let_Surname("O'Neil");
    // Loading did not mark the values as changed, so the Update sets only surname. The quote in
    // O'Neil is doubled, and the row is found by its clientid.
    second->Update();
    EXPECT_EQ(sent().back(), "UPDATE clients SET surname = 'O''Neil'  WHERE 1 = 1 AND clientid = 'clientid-text' ");
}

// No row is dropped: a code that repeats, also in other letters, or is empty is held without a
// key, in its place; the first row of each code keeps the key, which refuses another Add.
TEST_F(ClientsCollection, HoldsEveryRowTheFirstOfEachCodeUnderItsKey) {
    // Codes are compared without regard to case, so b2 after B2 and the second B2 are held without
    // a key, as are the empty and Null codes.
    script().results[kAllClients] = clientTable({
        {{"clientcode", "B2"}, {"surname", "First"}},
        {{"clientcode", "b2"}, {"surname", "Other letters"}},
        {{"clientcode", ""}, {"surname", "No code"}},
        {{"clientcode", "B2"}, {"surname", "Same code"}},
        {{"clientcode", vb::Null}, {"surname", "Null code"}},
        {{"clientcode", "I3"}, {"surname", "Last"}},
    });
    auto clients = create<clsAOClientsColl>();
    clients->Refresh();
    std::vector<std::string> surnames;
    // Enumeration reaches every row, keyed or not, in source order.
    for (const vb::Variant& v : com::enumerate(clients.get())) surnames.push_back(com::get(v.object(), "Surname").text());
    EXPECT_EQ(surnames, (std::vector<std::string>{"First", "Other letters", "No code", "Same code", "Null code", "Last"}));

    // Add with a code that is held as a key raises 457, VB's key-already-in-use error, whatever
    // the letter case.
    for (const char* held : {"b2", "B2", "i3"}) {
        vb::Variant key(held);
        expectVbError(457, [&] { clients->Add(key); }, "Tessadeck");
    }
    // The empty-code row holds no key, so Add with "" succeeds: 6 rows plus this one makes 7.
    vb::Variant empty("");
    clients->Add(empty);
    EXPECT_EQ(clients->get_Count(), 7);
}

// Golf is removed from both the header and the row so the two stay aligned, and every other column
// still reaches its property, as Wills shows.
TEST_F(ClientsCollection, AColumnMissingFromTheResultLeavesItsPropertyEmpty) {
    fakedao::Table table = clientTable({{{"clientcode", "C1"}}});
    table.columns.erase(table.columns.begin() + tessadeck::ao::ClientsCol::Golf);
    table.rows[0].erase(table.rows[0].begin() + tessadeck::ao::ClientsCol::Golf);
    script().results[kAllClients] = table;
    auto clients = create<clsAOClientsColl>();
    clients->Refresh();
    ASSERT_EQ(clients->get_Count(), 1);
    EXPECT_TRUE(clients->get_Item(1)->get_Golf().isEmpty());
    EXPECT_EQ(clients->get_Item(1)->get_Wills(), vb::Variant(1));
}

// Item is 1-based: both 0 and Count + 1 raise 9, VB's subscript-out-of-range error, with the
// method named in the source. The default member called with 2 returns the same object as Item(2).
TEST_F(ClientsCollection, ItemTakesPositionsOnlyAndEnumerationKeepsOrder) {
    script().results[kAllClients] = clientTable({{{"clientcode", "A"}}, {{"clientcode", "B"}}});
    auto clients = create<clsAOClientsColl>();
    clients->Refresh();
    expectVbError(9, [&] { clients->get_Item(0); }, "Tessadeck (Clients_s.Item)");
    expectVbError(9, [&] { clients->get_Item(3); }, "Tessadeck (Clients_s.Item)");
    std::vector<std::string> codes;
    for (const vb::Variant& v : com::enumerate(clients.get())) codes.push_back(com::get(v.object(), "Clientcode").text());
    EXPECT_EQ(codes, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(com::getDefault(clients.get(), {vb::Variant(2)}).object(), clients->get_Item(2).get());
}

// Add works before any Refresh. Missing adds a record without a key, and each new record has no
// values and is not loading, so later changes to it count.
TEST_F(ClientsCollection, AddHoldsANewEmptyRecordUntilTheNextRefresh) {
    script().results[kAllClients] = clientTable({{{"clientcode", "A"}}});
    auto clients = create<clsAOClientsColl>();
    vb::Variant none = vb::Missing;
    auto unkeyed = clients->Add(none);
    vb::Variant key("K1");
    auto keyed = clients->Add(key);
    vb::Variant sameKey("k1");
    expectVbError(457, [&] { clients->Add(sameKey); }, "Tessadeck");  // no trap: unchanged
    EXPECT_EQ(clients->get_Count(), 2);
    EXPECT_EQ(clients->get_Item(1).get(), unkeyed.get());
    EXPECT_TRUE(keyed->get_Clientcode().isEmpty());
    EXPECT_FALSE(keyed->get_mbLoading());
    EXPECT_TRUE(sent().empty()) << "Add writes nothing";

    // Refresh rebuilds the list from the one scripted row and drops the added records, but the
    // caller's reference keeps the keyed record usable.
    clients->Refresh();
    EXPECT_EQ(clients->get_Count(), 1);
    keyed->let_Surname("still usable");
    EXPECT_EQ(keyed->get_Surname(), vb::Variant("still usable"));
}

// Each read returns the same SearchBy list. Setting SearchFor keeps the caller's own collection,
// so Adds made to it later are seen. Setting SearchBy to nothing makes the next read return a
// fresh empty list.
TEST_F(ClientsCollection, SearchListsAreHeldByReference) {
    auto clients = create<clsAOClientsColl>();
    auto first = clients->get_SearchBy();
    EXPECT_EQ(clients->get_SearchBy().get(), first.get());
    EXPECT_EQ(first->get_Count(), 0);
    auto mine = tessadeck::NewCollection();
    clients->set_SearchFor(mine);
    mine->Add(vb::Variant("later"), vb::Missing);
    EXPECT_EQ(clients->get_SearchFor()->get_Count(), 1);
    clients->set_SearchBy(nullptr);
    auto fresh = clients->get_SearchBy();
    EXPECT_NE(fresh.get(), first.get());
    EXPECT_EQ(fresh->get_Count(), 0);
}

// A Refresh that fails after a good one leaves Count at 0 rather than the earlier 1, and the
// error's source gains the method label.
TEST_F(ClientsCollection, AFailingStatementEmptiesTheListAndCarriesTheRefreshLabel) {
    script().results[kAllClients] = clientTable({{{"clientcode", "A"}}});
    auto clients = create<clsAOClientsColl>();
    clients->Refresh();
    clients->let_RefreshFilter("nonsense (");
    script().failures.emplace("SELECT  * FROM clients WHERE nonsense (", vb::Error(3146, "ODBC", "syntax error"));
    expectVbError(3146, [&] { clients->Refresh(); }, "ODBC (Clients_s.Refresh)", "syntax error");
    EXPECT_EQ(clients->get_Count(), 0);
}

// The collection opens its connection when it is created, so a failed open surfaces from create
// with the connection class's label.
TEST_F(ClientsCollection, CreationFailsWithTheConnectionsError) {
    script().openFailure = vb::Error(3151, "ODBC", "no data source");
    expectVbError(3151, [] { create<clsAOClientsColl>(); }, "ODBC (clsMYOBConn.Class_Initialize)");
}

TEST_F(ClientsCollection, ReleaseClosesItsConnectionBeforeLettingGoOfItsRecords) {
    script().results[kAllClients] = clientTable({{{"clientcode", "A1"}}});
    auto clients = create<clsAOClientsColl>();
    EXPECT_EQ(script().openNow, 1);
    clients->Refresh();
    com::ComPtr<_clsAOClients> record = clients->get_Item(1);
    uint32_t referencesAtClose = 0;
    // This runs while the connection closes. AddRef followed by Release reads the record's count
    // at that moment, and 2 means the collection still held the record when the connection closed.
    script().onClose = [&] {
        record->AddRef();
        referencesAtClose = record->Release();
    };
    clients.reset();
    EXPECT_EQ(script().openNow, 0);
    EXPECT_EQ(referencesAtClose, 2u) << "ours and the collection's: the records are let go after the close";
    EXPECT_EQ(record->get_Clientcode(), vb::Variant("A1"));
}

}  // namespace
