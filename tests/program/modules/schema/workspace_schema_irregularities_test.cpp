// The rows that break the workspace's own patterns, value by value. They are kept on purpose:
// the record library's SQL and any existing workspace expect exactly these definitions.

#include "schema/workspace_schema.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace schema;

// Returns null for an unknown table or field, so each case can ASSERT on the result before reading
// it.
const SchemaField* findField(std::string_view table, std::string_view name) {
    const TableSchema* t = findTable(table);
    if (t == nullptr) return nullptr;
    auto it = std::find_if(t->Fields.begin(), t->Fields.end(), [&](const SchemaField& f) { return f.Name == name; });
    return it == t->Fields.end() ? nullptr : &*it;
}

// Transactions.Debit and Transactions.Credit are the only rows in the cases below with this rule
// and text.
constexpr std::string_view kRule = "Is Not Null";
constexpr std::string_view kRuleText = "You must enter a value for this field.";

// Every setting of each listed row is checked, not only the odd one, so a change anywhere in the
// row fails; AllowZeroLength is false for all of them, and Contacts.ContactID is the only listed
// row that is Required.
TEST(WorkspaceSchemaIrregularities, Fields) {
    struct Case {
        const char* table;
        const char* field;  // exact letter case
        std::int16_t type;
        std::int16_t size;
        std::int32_t attributes;
        std::string_view defaultValue;
        std::int16_t position;
        bool required;
        std::string_view rule;
        std::string_view ruleText;
    };
    // Attributes are given as the raw numbers stored in the schema: 17 on the listed key columns,
    // 2 on text and memo, 1 on the other columns.
    const Case cases[] = {
        // Positions starting at 0 or skipping numbers.
        {"Account Types", "AccountTypeID", kLong, 0, 17, "", 0, false, "", ""},
        {"Account Types", "AccountType", kText, 50, 2, "", 1, false, "", ""},
        {"Features", "FeatureID", kLong, 0, 17, "", 0, false, "", ""},
        {"Features", "UserFeature", kMemo, 0, 2, "", 3, false, "", ""},
        {"WorkOrder", "JobDescription", kMemo, 0, 2, "", 7, false, "", ""},
        {"WorkOrder", "Price", kText, 50, 2, "", 9, false, "", ""},
        {"WorkOrder", "Notified", kLong, 0, 1, "0", 17, false, "", ""},
        {"CompanyInfo", "ID", kLong, 0, 17, "", 1, false, "", ""},
        {"CompanyInfo", "CompanyName", kText, 50, 2, "", 3, false, "", ""},
        {"CompanyInfo", "NumberOfUsers", kText, 50, 2, "", 16, false, "", ""},
        {"CompanyInfo", "Preferences", kMemo, 0, 2, "", 18, false, "", ""},
        // Numbers without the default "0".
        {"Accounts", "AccountTypeID", kLong, 0, 1, "", 4, false, "", ""},
        {"Transactions", "TransactionNumber", kLong, 0, 1, "", 2, false, "", ""},
        {"Transactions", "AccountID", kLong, 0, 1, "", 6, false, "", ""},
        // The one Text 255, the one validation rule, the one Boolean, the one Required field.
        {"Transactions", "TransactionDescription", kText, 255, 2, "", 4, false, "", ""},
        {"Transactions", "Debit", kCurrency, 0, 1, "0", 7, false, kRule, kRuleText},
        {"Transactions", "Credit", kCurrency, 0, 1, "0", 8, false, kRule, kRuleText},
        {"Transactions", "Taxable", kBoolean, 0, 1, "", 9, false, "", ""},
        {"Contacts", "ContactID", kLong, 0, 17, "", 1, true, "", ""},
        // A table keyed on its last, plain Long column.
        {"ContactOpts", "ViewExpand", kText, 50, 2, "", 1, false, "", ""},
        {"ContactOpts", "ContactID", kLong, 0, 1, "0", 8, false, "", ""},
        // Like-named columns of different types or spellings.
        {"Managers", "ContactID", kText, 50, 2, "", 2, false, "", ""},
        {"Managers", "Accesslevel", kText, 50, 2, "", 5, false, "", ""},
        {"Miscellaneous", "NumberOfUsers", kLong, 0, 1, "0", 3, false, "", ""},
        {"Owners", "PaymentOption", kLong, 0, 1, "0", 3, false, "", ""},
        {"TradesPerson", "PaymentOption", kText, 50, 2, "", 5, false, "", ""},
        {"AgreementHistory", "ContractLastRentChargeDate", kDate, 0, 1, "", 26, false, "", ""},
        {"TenantAgreement", "ContractLastRentChargeDate", kText, 50, 2, "", 29, false, "", ""},
        {"AgreementHistory", "PropertyManagerID", kLong, 0, 1, "0", 16, false, "", ""},
        {"TenantAgreement", "PropertyManagerID", kLong, 0, 1, "0", 19, false, "", ""},
        {"WorkOrder", "TradespersonID", kLong, 0, 1, "0", 6, false, "", ""},
        {"TradesPerson", "TradesPersonID", kLong, 0, 17, "", 1, false, "", ""},
        {"Properties", "Unit_Num", kText, 50, 2, "", 2, false, "", ""},
        {"Units", "PropID", kLong, 0, 1, "0", 2, false, "", ""},
        // Memo where its neighbours are Text, Text or Long where Boolean or Date might be.
        {"Accounts", "AccountName", kMemo, 0, 2, "", 3, false, "", ""},
        {"LedgerTypes", "LedgerType", kMemo, 0, 2, "", 2, false, "", ""},
        {"Contacts", "Occupation", kMemo, 0, 2, "", 10, false, "", ""},
        {"Addresses", "Mailing", kText, 50, 2, "", 9, false, "", ""},
        {"Alerts", "Escalated", kLong, 0, 1, "0", 4, false, "", ""},
        {"ManageAgreement", "StartDate", kText, 50, 2, "", 2, false, "", ""},
    };
    // The trace names table and field; a field the schema lacks ends the test at the ASSERT.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const SchemaField* f = findField(c.table, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Type, c.type);
        EXPECT_EQ(f->Size, c.size);
        EXPECT_EQ(f->Attributes, c.attributes);
        EXPECT_EQ(f->DefaultValue, c.defaultValue);
        EXPECT_EQ(f->OrdinalPosition, c.position);
        EXPECT_EQ(f->Required, c.required);
        EXPECT_FALSE(f->AllowZeroLength);
        EXPECT_EQ(f->ValidationRule, c.rule);
        EXPECT_EQ(f->ValidationText, c.ruleText);
    }
}

// The full position list of each table in stored order: Account Types and Features start at 0,
// CompanyInfo skips 2 and 17, WorkOrder skips 8. Each list's length equals the table's field
// count, 2, 4, 16 and 16.
TEST(WorkspaceSchemaIrregularities, OrdinalPositionsOfIrregularTables) {
    struct Case {
        const char* table;
        std::vector<std::int16_t> positions;
    };
    const Case cases[] = {
        {"Account Types", {0, 1}},
        {"Features", {0, 1, 2, 3}},
        {"CompanyInfo", {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18}},
        {"WorkOrder", {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        const TableSchema* t = findTable(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        std::vector<std::int16_t> positions;
        for (const SchemaField& f : t->Fields) positions.push_back(f.OrdinalPosition);
        EXPECT_EQ(positions, c.positions) << c.table;
    }
}

// Each index is found by its place among the table's indexes, so both the order and the field are
// pinned; every listed index has IgnoreNulls and Clustered false.
TEST(WorkspaceSchemaIrregularities, Indexes) {
    struct Case {
        const char* table;
        const char* index;
        const char* field;
        std::size_t position;  // 1-based place among the table's indexes
        bool primary;
        bool unique;
        bool required;
    };
    // Every primary key listed is also unique and required, and the only unique non-primary index
    // is DatabaseVersion.
    const Case cases[] = {
        // Named after another field, or after a field the table does not have.
        {"Ledger", "AgentTransID", "LedgerID", 1, false, false, false},
        {"Ledger", "ManagerID", "LedgerTypeID", 4, false, false, false},
        {"Ledger", "TransactionID", "Balance", 6, false, false, false},
        {"Transactions", "LedgerOwnerID", "LedgerID", 2, false, false, false},
        {"Addresses", "ContactID", "AddressID", 2, false, false, false},
        {"Addresses", "ContactID1", "ContactID", 3, false, false, false},
        {"Tenants", "UnitID", "AgreementID", 4, false, false, false},
        {"AgreementHistory", "TenancyID", "TenancyHistoryID", 5, false, false, false},
        {"AgreementHistory", "UnitID", "PropertyID", 6, false, false, false},
        {"TenantAgreement", "UnitID", "PropertyID", 6, false, false, false},
        {"Properties", "AddressID", "Street", 1, false, false, false},
        // Names that sound primary but are plain; the one Unique index that is not primary.
        {"Miscellaneous", "DatabaseVersion", "DatabaseVersion", 1, false, true, false},
        {"Miscellaneous", "MiscPrimaryKey", "MiscID", 2, false, false, false},
        {"Preferences", "PrefPrimaryKey", "PreferenceID", 1, false, false, false},
        // Primary keys off the first field or off the last place.
        {"ContactOpts", "PrimaryKey", "ContactID", 5, true, true, true},
        {"Tenants", "PrimaryKey", "TenantID", 2, true, true, true},
        {"TradesPerson", "PrimaryKey", "TradesPersonID", 2, true, true, true},
        {"AgreementHistory", "PrimaryKey", "TenancyHistoryID", 2, true, true, true},
        {"Properties", "PrimaryKey", "PropertyID", 4, true, true, true},
        {"Account Types", "PrimaryKey", "AccountTypeID", 1, true, true, true},
        // Indexes on a Text column.
        {"AgreementHistory", "ContractLastPaid", "ContractLastPaid", 1, false, false, false},
        {"CompanyInfo", "NumberOfUsers", "NumberOfUsers", 1, false, false, false},
        {"Phones", "PhoneNum", "PhoneNum", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " index " + c.index);
        const TableSchema* t = findTable(c.table);
        ASSERT_NE(t, nullptr);
        // Guards the read below: position is 1-based, so Ledger's sixth index is Indexes[5], on
        // Balance.
        ASSERT_LE(c.position, t->Indexes.size());
        const SchemaIndex& i = t->Indexes[c.position - 1];
        EXPECT_EQ(i.Name, c.index);
        EXPECT_EQ(i.Field, c.field);
        EXPECT_EQ(i.Primary, c.primary);
        EXPECT_EQ(i.Unique, c.unique);
        EXPECT_EQ(i.Required, c.required);
        EXPECT_FALSE(i.IgnoreNulls);
        EXPECT_FALSE(i.Clustered);
    }
}

// A company file's texts have no length the workspace could rely on (a street of 59
// characters, a long web address packed into Identification), so every column a transfer fills
// from the source is long text; the three indexes among them stay.
TEST(WorkspaceSchemaIrregularities, TextFilledFromTheSourceIsLongTextAndKeepsItsIndexes) {
    // Each column must be Memo with size 0 and kAttrVariable, not required, with exactly one
    // non-unique index of the given name or no index at all.
    struct Case {
        const char* table;
        const char* field;
        std::int16_t position;
        const char* index;  // the index on it, or nullptr
    };
    // The position here is the field's ordinal, while the Indexes test counts places among
    // indexes: PhoneNum is field 2 and index 3.
    const Case cases[] = {
        {"Contacts", "FirstName", 2, nullptr},         {"Contacts", "MiddleName", 3, nullptr},
        {"Contacts", "LastName", 4, "LastName"},       {"Contacts", "Salutation", 5, nullptr},
        {"Contacts", "Identification", 11, "Identification"}, {"Contacts", "AccountName", 12, nullptr},
        {"Contacts", "AccountBSB", 14, nullptr},       {"Addresses", "Street", 2, nullptr},
        {"Addresses", "City", 3, nullptr},             {"Addresses", "Country", 4, nullptr},
        {"Addresses", "Zip", 5, nullptr},              {"Phones", "PhoneNum", 2, "PhoneNum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const SchemaField* f = findField(c.table, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Type, kMemo);
        EXPECT_EQ(f->Size, 0);
        EXPECT_EQ(f->Attributes, kAttrVariable);
        EXPECT_EQ(f->OrdinalPosition, c.position);
        EXPECT_FALSE(f->AllowZeroLength);
        EXPECT_FALSE(f->Required);
        const TableSchema* t = findTable(c.table);
        // Counting first makes a second index on the same column fail, not only a missing one.
        const auto indexed = std::count_if(t->Indexes.begin(), t->Indexes.end(),
                                           [&](const SchemaIndex& i) { return i.Field == c.field; });
        EXPECT_EQ(indexed, c.index ? 1 : 0);
        if (c.index) {
            const auto it = std::find_if(t->Indexes.begin(), t->Indexes.end(),
                                         [&](const SchemaIndex& i) { return i.Field == c.field; });
            EXPECT_EQ(it->Name, c.index);
            EXPECT_FALSE(it->Unique);
        }
    }
    // Text the program writes itself keeps its size.
    for (const auto& [table, field] : {std::pair{"Contacts", "Inactive"}, std::pair{"Contacts", "ClientType"},
                                       std::pair{"Contacts", "AccountNumber"}, std::pair{"Addresses", "Mailing"}}) {
        // Columns the program writes itself stay Text 50; Addresses.Mailing also appears among the
        // field cases at position 9.
        const SchemaField* f = findField(table, field);
        ASSERT_NE(f, nullptr) << table << "." << field;
        EXPECT_EQ(f->Type, kText) << table << "." << field;
        EXPECT_EQ(f->Size, 50) << table << "." << field;
    }
}

// None of these columns may gain an index; Contacts.FirstName also appears among the long-text
// columns above with no index.
TEST(WorkspaceSchemaIrregularities, UnindexedColumnsStayUnindexed) {
    const std::pair<const char*, const char*> cases[] = {
        {"Emails", "EmailAddr"}, {"AddressTags", "AddressTagString"}, {"PhoneTags", "PhoneTagString"},
        {"Contacts", "FirstName"}, {"CompanyInfo", "CompanyName"},
    };
    for (const auto& [table, field] : cases) {
        const TableSchema* t = findTable(table);
        ASSERT_NE(t, nullptr) << table;
        // The init-capture rebinds field, since C++17 does not let a lambda capture a structured
        // binding by name.
        EXPECT_TRUE(std::none_of(t->Indexes.begin(), t->Indexes.end(),
                                 [&field = field](const SchemaIndex& i) { return i.Field == field; }))
            << table << "." << field;
    }
}

}  // namespace
