// The settings every table shares, checked over all rows: keys, attributes, sizes, defaults,
// flags, ordering and name uniqueness. The few rows that break a rule are named here and
// checked value by value in workspace_schema_irregularities_test.cpp.

#include "schema/workspace_schema.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

using namespace schema;

// Copies the text and lowercases it byte by byte; passing each byte as unsigned char keeps bytes
// above 127 from reaching std::tolower as negative values, which would be undefined.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Builds the label used both in failure messages and as the lookup key in the exception lists
// below, e.g. "Transactions.Debit" for a field and "Miscellaneous index DatabaseVersion" for an
// index.
std::string where(const SchemaField& f) { return std::string(f.Table) + "." + std::string(f.Name); }
std::string where(const SchemaIndex& i) { return std::string(i.Table) + " index " + std::string(i.Name); }

// The key is the first field, found by address, so f must be a reference into t.Fields itself; a
// copy of that field never matches. ContactOpts is the one table keyed by a named field,
// ContactID.
bool isKey(const SchemaField& f, const TableSchema& t) {
    return t.Name == "ContactOpts" ? f.Name == "ContactID" : &f == &t.Fields.front();
}

// Every table but ContactOpts starts with a Long auto-key field that has no default and has
// exactly one auto-key field; ContactOpts starts with ViewExpand and has none.
TEST(WorkspaceSchemaRules, KeyIsFirstAutoIncrementFieldExceptContactOpts) {
    for (const TableSchema& t : workspaceTables()) {
        const SchemaField& first = t.Fields.front();
        if (t.Name == "ContactOpts") {
            EXPECT_EQ(first.Name, "ViewExpand");
        } else {
            EXPECT_EQ(first.Type, kLong) << where(first);
            EXPECT_EQ(first.Attributes, kAttrAutoKey) << where(first);
            EXPECT_EQ(first.DefaultValue, "") << where(first);
        }
        const auto autoKeys = std::count_if(t.Fields.begin(), t.Fields.end(),
                                             [](const SchemaField& f) { return f.Attributes == kAttrAutoKey; });
        EXPECT_EQ(autoKeys, t.Name == "ContactOpts" ? 0 : 1) << t.Name;
    }
}

// Text and Memo fields must be variable, any other field must be fixed, and an auto-key field is
// accepted only if it is the table's key; a Text or Memo auto-key falls in the first branch and
// fails.
TEST(WorkspaceSchemaRules, AttributesFollowTheType) {
    for (const TableSchema& t : workspaceTables()) {
        for (const SchemaField& f : t.Fields) {
            if (f.Type == kText || f.Type == kMemo) {
                EXPECT_EQ(f.Attributes, kAttrVariable) << where(f);
            } else if (f.Attributes != kAttrAutoKey) {
                EXPECT_EQ(f.Attributes, kAttrFixed) << where(f);
            } else {
                EXPECT_TRUE(isKey(f, t)) << where(f);
            }
        }
    }
}

// Runs over the fields of all tables at once: a Text field is 50 or 255 long, and every other
// type, Memo included, has size 0.
TEST(WorkspaceSchemaRules, OnlyTextHasASize) {
    for (const SchemaField& f : workspaceFields()) {
        if (f.Type == kText) {
            EXPECT_TRUE(f.Size == 50 || f.Size == 255) << where(f);
        } else {
            EXPECT_EQ(f.Size, 0) << where(f);
        }
    }
}

// A Long or Currency field that is not an auto-key defaults to "0", unless it is one of the three
// named fields; every other field defaults to "". For example, Accounts.AccountTypeID is a Long
// field yet must have an empty default.
TEST(WorkspaceSchemaRules, NonKeyNumbersDefaultToZeroWithThreeExceptions) {
    const std::set<std::string> withoutDefault = {"Accounts.AccountTypeID", "Transactions.TransactionNumber",
                                                  "Transactions.AccountID"};
    for (const TableSchema& t : workspaceTables()) {
        for (const SchemaField& f : t.Fields) {
            const bool number = f.Type == kLong || f.Type == kCurrency;
            if (number && f.Attributes != kAttrAutoKey && !withoutDefault.contains(where(f))) {
                EXPECT_EQ(f.DefaultValue, "0") << where(f);
            } else {
                EXPECT_EQ(f.DefaultValue, "") << where(f);
            }
        }
    }
}

TEST(WorkspaceSchemaRules, RequiredValidationAndZeroLengthAreSetOnlyWhereNamed) {
    for (const SchemaField& f : workspaceFields()) {
        EXPECT_FALSE(f.AllowZeroLength) << where(f);
        EXPECT_EQ(f.Required, where(f) == "Contacts.ContactID") << where(f);
        const bool validated = where(f) == "Transactions.Debit" || where(f) == "Transactions.Credit";
        EXPECT_EQ(!f.ValidationRule.empty(), validated) << where(f);
        EXPECT_EQ(!f.ValidationText.empty(), validated) << where(f);
    }
}

// Every table's positions must rise strictly, the four irregular tables included; only the other
// tables must number their fields exactly 1, 2, 3 and so on, so their third field must have
// position 3.
TEST(WorkspaceSchemaRules, OrdinalPositionsAscendFromOneWithoutGapsExceptFourTables) {
    const std::set<std::string_view> irregular = {"Account Types", "Features", "CompanyInfo", "WorkOrder"};
    for (const TableSchema& t : workspaceTables()) {
        for (std::size_t i = 1; i < t.Fields.size(); ++i) {
            EXPECT_GT(t.Fields[i].OrdinalPosition, t.Fields[i - 1].OrdinalPosition) << where(t.Fields[i]);
        }
        if (irregular.contains(t.Name)) continue;
        for (std::size_t i = 0; i < t.Fields.size(); ++i) {
            EXPECT_EQ(t.Fields[i].OrdinalPosition, static_cast<std::int16_t>(i + 1)) << where(t.Fields[i]);
        }
    }
}

// set::insert reports false for a name already present, so two names differing only in case fail;
// fields and indexes are kept in separate sets, so a field and an index may share a name.
TEST(WorkspaceSchemaRules, NamesAreUniqueWithinATableIgnoringCase) {
    for (const TableSchema& t : workspaceTables()) {
        std::set<std::string> fields;
        for (const SchemaField& f : t.Fields) EXPECT_TRUE(fields.insert(lower(f.Name)).second) << where(f);
        std::set<std::string> indexes;
        for (const SchemaIndex& i : t.Indexes) EXPECT_TRUE(indexes.insert(lower(i.Name)).second) << where(i);
    }
}

// The covered field must match a field name of the same table exactly, case included.
TEST(WorkspaceSchemaRules, EveryIndexCoversOneFieldOfItsTable) {
    for (const TableSchema& t : workspaceTables()) {
        for (const SchemaIndex& i : t.Indexes) {
            const bool found = std::any_of(t.Fields.begin(), t.Fields.end(),
                                           [&](const SchemaField& f) { return f.Name == i.Field; });
            EXPECT_TRUE(found) << where(i) << " covers " << i.Field;
        }
    }
}

// The comparison is strict on lowercased names, so two index names equal apart from case also fail
// here.
TEST(WorkspaceSchemaRules, IndexesAreCreatedInNameOrderIgnoringCase) {
    for (const TableSchema& t : workspaceTables()) {
        for (std::size_t i = 1; i < t.Indexes.size(); ++i) {
            EXPECT_LT(lower(t.Indexes[i - 1].Name), lower(t.Indexes[i].Name)) << where(t.Indexes[i]);
        }
    }
}

// The ASSERT ends the test before find_if runs when no index has the primary-key name, since
// dereferencing its end iterator would be undefined; the one primary index must cover the table's
// key and be primary, unique and required.
TEST(WorkspaceSchemaRules, EachTableHasOnePrimaryKeyOnItsKey) {
    for (const TableSchema& t : workspaceTables()) {
        const auto primaries = std::count_if(t.Indexes.begin(), t.Indexes.end(),
                                             [](const SchemaIndex& i) { return i.Name == kPrimaryKeyIndex; });
        ASSERT_EQ(primaries, 1) << t.Name;
        const SchemaIndex& pk =
            *std::find_if(t.Indexes.begin(), t.Indexes.end(), [](const SchemaIndex& i) { return i.Name == kPrimaryKeyIndex; });
        const std::string_view key = t.Name == "ContactOpts" ? "ContactID" : t.Fields.front().Name;
        EXPECT_EQ(pk.Field, key) << t.Name;
        EXPECT_TRUE(pk.Primary && pk.Unique && pk.Required) << t.Name;
    }
}

// No index ignores nulls or is clustered; apart from the primary keys, none is primary or
// required, and only the DatabaseVersion index of Miscellaneous is unique.
TEST(WorkspaceSchemaRules, NoOtherIndexHasFlagsButOneUniqueIndex) {
    for (const SchemaIndex& i : workspaceIndexes()) {
        EXPECT_FALSE(i.IgnoreNulls) << where(i);
        EXPECT_FALSE(i.Clustered) << where(i);
        if (i.Name == kPrimaryKeyIndex) continue;
        EXPECT_FALSE(i.Primary) << where(i);
        EXPECT_FALSE(i.Required) << where(i);
        EXPECT_EQ(i.Unique, where(i) == "Miscellaneous index DatabaseVersion") << where(i);
    }
}

}  // namespace
