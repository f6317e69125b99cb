// The size of the workspace: tables, fields, indexes, field types, per-table counts.

#include "schema/workspace_schema.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using namespace schema;

// Lowercases byte by byte; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// workspaceTables must hold the tables in exactly the order kCreationOrder lists them, index by
// index.
TEST(WorkspaceSchemaCounts, HasThirtySevenTablesInCreationOrder) {
    const auto tables = workspaceTables();
    ASSERT_EQ(tables.size(), 37u);
    for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(tables[i].Name, kCreationOrder[i]) << i;
    EXPECT_EQ(tables.front().Name, "Account Types");
    EXPECT_EQ(tables[30].Name, "Terms");
    EXPECT_EQ(tables.back().Name, "WorkOrder");
}

// Strictly increasing lowercased names mean the order ignores letter case and no two names are
// equal ignoring case; the space sorts before letters, so "Account Types" comes before "Accounts"
// (space against s at the eighth character).
TEST(WorkspaceSchemaCounts, CreationOrderIsNamesIgnoringCaseBlankFirst) {
    for (std::size_t i = 1; i < kCreationOrder.size(); ++i) {
        EXPECT_LT(lower(kCreationOrder[i - 1]), lower(kCreationOrder[i])) << kCreationOrder[i];
    }
}

// The totals summed over tables must match the sizes of the flat workspaceFields and
// workspaceIndexes lists.
TEST(WorkspaceSchemaCounts, HasThreeHundredNineFieldsAndOneHundredThirtyEightIndexes) {
    std::size_t fields = 0;
    std::size_t indexes = 0;
    for (const TableSchema& t : workspaceTables()) {
        fields += t.Fields.size();
        indexes += t.Indexes.size();
    }
    EXPECT_EQ(fields, 309u);
    EXPECT_EQ(indexes, 138u);
    EXPECT_EQ(workspaceFields().size(), 309u);
    EXPECT_EQ(workspaceIndexes().size(), 138u);
}

// Type and size are matched together, so Text 50 and Text 255 count apart: 126 + 130 + 1 + 32 + 12
// + 7 + 1 = 309.
TEST(WorkspaceSchemaCounts, FieldsByType) {
    struct Case {
        const char* type;
        std::int16_t code;
        std::int16_t size;
        std::size_t count;
    };
    const Case cases[] = {
        {"Long", kLong, 0, 126},       {"Text 50", kText, 50, 130}, {"Text 255", kText, 255, 1},
        {"Memo", kMemo, 0, 32},        {"Date", kDate, 0, 12},      {"Currency", kCurrency, 0, 7},
        {"Boolean", kBoolean, 0, 1},
    };
    std::size_t total = 0;
    for (const Case& c : cases) {
        const auto n = std::count_if(workspaceFields().begin(), workspaceFields().end(),
                                     [&](const SchemaField& f) { return f.Type == c.code && f.Size == c.size; });
        EXPECT_EQ(static_cast<std::size_t>(n), c.count) << c.type;
        total += static_cast<std::size_t>(n);
    }
    // No two cases share a type and size, so each field is counted at most once; the total reaches
    // 309 only if every field falls into a listed case.
    EXPECT_EQ(total, workspaceFields().size()) << "a field has a type or size outside the list";
}

// The per-table rows sum to 309 fields and 138 indexes, the same totals as the test above.
TEST(WorkspaceSchemaCounts, FieldsAndIndexesPerTable) {
    struct Case {
        const char* table;
        std::size_t fields;
        std::size_t indexes;
    };
    const Case cases[] = {
        {"Account Types", 2, 1},    {"Accounts", 4, 2},        {"ActivityHistory", 9, 4},
        {"ActivityList", 7, 5},     {"Addresses", 9, 4},       {"AddressTags", 3, 2},
        {"AgreementHistory", 40, 6}, {"Alerts", 4, 2},         {"CategoryTags", 3, 2},
        {"Cheques", 12, 5},         {"CompanyInfo", 16, 2},    {"ContactOpts", 8, 5},
        {"Contacts", 16, 3},        {"Emails", 4, 4},          {"EmailTags", 3, 2},
        {"Features", 4, 2},         {"Ledger", 5, 6},          {"LedgerTypes", 2, 2},
        {"ManageAgreement", 8, 4},  {"Managers", 6, 3},        {"Miscellaneous", 5, 4},
        {"Owners", 3, 3},           {"Payments", 11, 6},       {"Phones", 4, 5},
        {"PhoneTags", 3, 2},        {"Preferences", 2, 2},     {"Properties", 31, 11},
        {"PropertyTypes", 2, 2},    {"TenantAgreement", 30, 6}, {"Tenants", 3, 4},
        {"Terms", 3, 2},            {"TradesPerson", 6, 3},    {"Transactions", 11, 5},
        {"TransactionType", 2, 2},  {"Units", 4, 4},           {"Views", 8, 4},
        {"WorkOrder", 16, 7},
    };
    // Guards against a table left out of the list, since the loop alone would pass with fewer
    // cases.
    ASSERT_EQ(std::size(cases), 37u);
    for (const Case& c : cases) {
        const TableSchema* t = findTable(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_EQ(t->Fields.size(), c.fields) << c.table;
        EXPECT_EQ(t->Indexes.size(), c.indexes) << c.table;
    }
}

// Each field and index row carries its owning table's name spelled exactly as the table's own.
TEST(WorkspaceSchemaCounts, EveryRowBelongsToItsTable) {
    for (const TableSchema& t : workspaceTables()) {
        for (const SchemaField& f : t.Fields) EXPECT_EQ(f.Table, t.Name) << f.Name;
        for (const SchemaIndex& i : t.Indexes) EXPECT_EQ(i.Table, t.Name) << i.Name;
    }
}

// Letter case is ignored but spacing is not, so "AccountTypes" is refused; WORKORDER yields the
// very element at the end of workspaceTables, not a copy.
TEST(WorkspaceSchemaCounts, FindTableIgnoresCaseAndRefusesUnknownNames) {
    ASSERT_NE(findTable("account types"), nullptr);
    EXPECT_EQ(findTable("account types")->Name, "Account Types");
    EXPECT_EQ(findTable("WORKORDER"), &workspaceTables().back());
    EXPECT_EQ(findTable("AccountTypes"), nullptr);
    EXPECT_EQ(findTable(""), nullptr);
    EXPECT_EQ(findTable("Cards"), nullptr);
}

}  // namespace
