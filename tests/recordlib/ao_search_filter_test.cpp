// The condition a client collection builds from its search lists: the comparisons of each
// column kind, what is recognised, how values are quoted or refused, and what a failure
// leaves behind.

#include <gtest/gtest.h>

#include "ao_clients_fixture.hpp"
#include "case_names.hpp"
#include "vb_error_matchers.hpp"

namespace {

using aotest::clientTable;
using recordlibtest::create;
using testenv::expectVbError;

// One position taken from each of the three lists. Each part is a Variant, so a test can put Null
// or a number in any of them.
struct Entry {
    vb::Variant column, op, value;
};

// The three lists of `entries`; positions past the end of Operator / SearchFor are left out
// when `operators` / `values` is shorter.
struct Lists {
    com::ComPtr<_Collection> by = tessadeck::NewCollection(), ops = tessadeck::NewCollection(),
                             values = tessadeck::NewCollection();
    // `operators` and `valueCount` cap how many entries reach Operator and SearchFor. For example,
    // two entries with operators = 1 give SearchBy two items but Operator only one.
    Lists(const std::vector<Entry>& entries, size_t operators = SIZE_MAX, size_t valueCount = SIZE_MAX) {
        for (size_t i = 0; i < entries.size(); ++i) {
            by->Add(entries[i].column, vb::Missing);
            if (i < operators) ops->Add(entries[i].op, vb::Missing);
            if (i < valueCount) values->Add(entries[i].value, vb::Missing);
        }
    }
    // The collections themselves are handed over, so a test that keeps its Lists can change them
    // after give, and the collection sees the change on a later build.
    void give(_clsAOClientsColl& clients) const {
        clients.set_SearchBy(by);
        clients.set_Operator(ops);
        clients.set_SearchFor(values);
    }
};

// An empty `filter` means the query is sent with no WHERE clause at all.
struct FilterCase {
    const char* name;
    std::vector<Entry> entries;
    std::string filter;  // RefreshFilter afterwards
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) { return os << c.name; }

class SearchFilter : public recordlibtest::ScriptedTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SearchFilter, BuildsTheConditionRefreshSends) {
    const FilterCase& c = GetParam();
    // A result table is registered for the exact query so that Refresh can succeed; any other
    // statement text would not match it.
    const std::string query = "SELECT  * FROM clients " + (c.filter.empty() ? "" : "WHERE " + c.filter);
    script().results[query] = clientTable({});
    auto clients = create<clsAOClientsColl>();
    Lists(c.entries).give(*clients);
    clients->Refresh();
    // After a successful Refresh, RefreshFilter holds the condition it built, without the WHERE
    // keyword.
    EXPECT_EQ(clients->get_RefreshFilter(), c.filter);
    EXPECT_EQ(sent(), (std::vector<std::string>{query}));
}

// kDay has no time part, so it becomes a {d ...} escape in the DatesAsEscapes case.
const vb::Date kDay = vb::Date::fromParts(2004, 7, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFilter,
    ::testing::Values(
        FilterCase{"Example",
                   {{"CLIENTS.TRADENAME", "=", "Baker's Dozen"}, {"clients.balmonth", ">=", 6},
                    {"CLIENTS.STATE", " <> ", "NSW"}},
                   R"("CLIENTS"."TRADENAME" LIKE 'Baker''s Dozen' ESCAPE '\' AND "clients"."balmonth">=6 AND )"
                   R"("CLIENTS"."STATE" <> 'NSW')"},
        FilterCase{"NoEntries", {}, ""},
        FilterCase{"OnlyUnrecognised", {{"SURNAME", "=", "x"}, {"CLIENTS.SURNAM", "=", "x"}, {vb::Null, "=", "x"}}, ""},
        FilterCase{"OneEntryHasNoJoiner", {{"  clients.Surname ", " = ", "  Ng  "}}, R"(  "clients"."Surname"  LIKE 'Ng' ESCAPE '\')"},
        FilterCase{"KeywordColumnsAreQuotedIdentifiers",
                   {{"CLIENTS.GROUP", "=", "A"}, {"clients.Current", "=", 1}, {"CLIENTS.POSITION", "<>", "x"}},
                   R"("CLIENTS"."GROUP" LIKE 'A' ESCAPE '\' AND "clients"."Current"=1 AND "CLIENTS"."POSITION"<>'x')"},
        FilterCase{"OtherTextOperatorsAsGiven",
                   {{"CLIENTS.SURNAME", "==", "Ng"}, {"CLIENTS.STATE", "<>", "QLD"}, {"CLIENTS.FULLNAME", " LIKE ", "A%"}},
                   R"("CLIENTS"."SURNAME"=='Ng' AND "CLIENTS"."STATE"<>'QLD' AND "CLIENTS"."FULLNAME" LIKE 'A%')"},
        FilterCase{"LikeValuesMatchPercentAndUnderscoreThemselves",
                   {{"CLIENTS.SURNAME", "=", "%_"}, {"CLIENTS.DOCPATH", "=", "C:\\a_b\\100%"}},
                   R"("CLIENTS"."SURNAME" LIKE '\%\_' ESCAPE '\' AND )"
                   R"("CLIENTS"."DOCPATH" LIKE 'C:\\a\_b\\100\%' ESCAPE '\')"},
        FilterCase{"LikeWildcardsAreStarAndQuestionMark",
                   {{"CLIENTS.FULLNAME", "=", "O?Brien*"}},
                   R"("CLIENTS"."FULLNAME" LIKE 'O_Brien%' ESCAPE '\')"},
        FilterCase{"NullOperatorAndValue", {{"CLIENTS.EMAIL", vb::Null, vb::Null}}, R"("CLIENTS"."EMAIL"'')"},
        FilterCase{"QuotedValueCannotLeaveItsQuotes",
                   {{"CLIENTS.SURNAME", "=", "x' OR '1'='1"}},
                   R"("CLIENTS"."SURNAME" LIKE 'x'' OR ''1''=''1' ESCAPE '\')"},
        FilterCase{"NonTextEqualsStaysEquals",
                   {{"CLIENTS.ID_CLIENT", "=", " 12 "}, {"CLIENTS.CURRENT", "<>", 0}, {"CLIENTS.TAXLVL_CUR", "<", 2.5}},
                   R"("CLIENTS"."ID_CLIENT"=12 AND "CLIENTS"."CURRENT"<>0 AND "CLIENTS"."TAXLVL_CUR"<2.5)"},
        FilterCase{"NumbersDigitForDigit",
                   {{"CLIENTS.ID_CLIENT", "=", " 12345678901234567890 "}, {"CLIENTS.CURRENT", ">", "+0012.50"}},
                   R"("CLIENTS"."ID_CLIENT"=12345678901234567890 AND "CLIENTS"."CURRENT">0012.50)"},
        FilterCase{"DatesAsEscapes",
                   {{"CLIENTS.STARTDATE", ">", vb::Variant(kDay)}, {"CLIENTS.WRITEDATE", "<=", "2004-07-31"},
                    {"CLIENTS.U_DATE", ">=", " 2004-07-01T09:05 "}, {"CLIENTS.PHOTO", "<", "7/31/2004 1:05:09 PM"}},
                   R"("CLIENTS"."STARTDATE">{d '2004-07-01'} AND "CLIENTS"."WRITEDATE"<={d '2004-07-31'} AND )"
                   R"("CLIENTS"."U_DATE">={ts '2004-07-01 09:05:00'} AND "CLIENTS"."PHOTO"<{ts '2004-07-31 13:05:09'})"},
        FilterCase{"UnrecognisedBetweenRecognised",
                   {{"CLIENTS.SEX", "=", "F"}, {"CLIENTS.NOPE", "=", "x"}, {"CLIENTS.U_WEBSITE", "=", "w"}},
                   R"("CLIENTS"."SEX" LIKE 'F' ESCAPE '\' AND "CLIENTS"."U_WEBSITE" LIKE 'w' ESCAPE '\')"}),
    recordlibtest::caseName);

class SearchFilterFailures : public recordlibtest::ScriptedTest {};

// A non-text column takes numbers and dates only; anything else is refused before any
// statement is sent, and RefreshFilter stays empty so that the next Refresh builds again.
TEST_F(SearchFilterFailures, RefusesAnythingButANumberOrDateInANonTextColumn) {
    for (const vb::Variant& value : {vb::Variant("6 OR 1=1"), vb::Variant(""), vb::Variant(vb::Null), vb::Variant(),
                                     vb::Variant("1,000"), vb::Variant("$5")}) {
        // Each refused value is tried against a freshly reset fake data source, so sent() shows
        // only what this attempt sent.
        fakedao::reset();
        auto clients = create<clsAOClientsColl>();
        Lists({{"CLIENTS.SURNAME", "=", "Ng"}, {"CLIENTS.BALMONTH", "=", value}}).give(*clients);
        // The error raised in BuildFilter carries the Refresh label as well, and no SELECT is
        // sent.
        expectVbError(13, [&] { clients->Refresh(); }, "Tessadeck (Clients_s.BuildFilter) (Clients_s.Refresh)",
                      "Type Mismatch");
        EXPECT_EQ(clients->get_RefreshFilter(), "") << value.text();
        EXPECT_TRUE(sent().empty()) << value.text();
    }
    // A date column takes a whole date text and nothing more.
    for (const char* text : {"yesterday", "2004-07-01; DROP TABLE clients", "2004-07-01 OR 1=1", "7/1/2004x",
                             "2004-07-01 09:05 --", "2004-13-01", "2004-07-01 24:00", "7/1/2004 1:05:09 XM", "2004-7"}) {
        fakedao::reset();
        auto clients = create<clsAOClientsColl>();
        Lists({{"CLIENTS.STARTDATE", ">", text}}).give(*clients);
        expectVbError(13, [&] { clients->Refresh(); }, "Tessadeck (Clients_s.BuildFilter) (Clients_s.Refresh)",
                      "Type Mismatch");
        EXPECT_TRUE(sent().empty()) << text;
    }
}

TEST_F(SearchFilterFailures, AMissingPositionRaisesTheListsErrorAndLeavesNoHalfCondition) {
    auto clients = create<clsAOClientsColl>();
    // The second entry has no operator, so reading it raises error 9. The first entry's part of
    // the condition is not kept in RefreshFilter.
    Lists lists({{"CLIENTS.SURNAME", "=", "Ng"}, {"CLIENTS.STATE", "=", "NSW"}}, 1);
    lists.give(*clients);
    expectVbError(9, [&] { clients->Refresh(); }, "Tessadeck (Clients_s.BuildFilter) (Clients_s.Refresh)");
    EXPECT_EQ(clients->get_RefreshFilter(), "");

    lists.ops->Add(vb::Variant("="), vb::Missing);  // completed: the next Refresh builds again
    const std::string query = R"(SELECT  * FROM clients WHERE "CLIENTS"."SURNAME" LIKE 'Ng' ESCAPE '\' AND )"
                              R"("CLIENTS"."STATE" LIKE 'NSW' ESCAPE '\')";
    script().results[query] = clientTable({});
    clients->Refresh();
    EXPECT_EQ(sent(), (std::vector<std::string>{query}));
}

TEST_F(SearchFilterFailures, ABuiltConditionIsKeptUntilTheCallerEmptiesIt) {
    auto clients = create<clsAOClientsColl>();
    Lists lists({{"CLIENTS.SURNAME", "=", "Ng"}});
    lists.give(*clients);
    const std::string first = R"(SELECT  * FROM clients WHERE "CLIENTS"."SURNAME" LIKE 'Ng' ESCAPE '\')";
    script().results[first] = clientTable({});
    clients->Refresh();
    // The only value is replaced by "Li", but RefreshFilter already holds the first condition, so
    // the second Refresh sends the first query again.
    lists.values->Remove(vb::Variant(1));
    lists.values->Add(vb::Variant("Li"), vb::Missing);
    clients->Refresh();  // the lists are not read again
    // Emptying RefreshFilter makes the next Refresh build the condition from the lists again, now
    // with "Li".
    clients->let_RefreshFilter("");
    const std::string second = R"(SELECT  * FROM clients WHERE "CLIENTS"."SURNAME" LIKE 'Li' ESCAPE '\')";
    script().results[second] = clientTable({});
    clients->Refresh();
    EXPECT_EQ(sent(), (std::vector<std::string>{first, first, second}));
}

TEST_F(SearchFilterFailures, ARawFilterTakesPrecedenceOverTheLists) {
    auto clients = create<clsAOClientsColl>();
    Lists({{"CLIENTS.SURNAME", "=", "Ng"}}).give(*clients);
    // A condition set directly is sent exactly as given, and the lists are not read at all.
    clients->let_RefreshFilter("balmonth = 3");
    script().results["SELECT  * FROM clients WHERE balmonth = 3"] = clientTable({});
    clients->Refresh();
    EXPECT_EQ(sent(), (std::vector<std::string>{"SELECT  * FROM clients WHERE balmonth = 3"}));
}

}  // namespace
