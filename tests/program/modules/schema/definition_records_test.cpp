// The builder's reused definition records: clearing them and filling them from schema rows
// must leave nothing of one field or index behind for the next.

#include "schema/definition_records.hpp"
#include "schema/workspace_schema.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace schema;

// Finds a field by its exact name in a table looked up through findTable; callers pass only names
// the schema has.
const SchemaField& field(std::string_view table, std::string_view name) {
    const TableSchema* t = findTable(table);
    EXPECT_NE(t, nullptr) << table;
    return *std::find_if(t->Fields.begin(), t->Fields.end(), [&](const SchemaField& f) { return f.Name == name; });
}

const SchemaIndex& index(std::string_view table, std::string_view name) {
    const TableSchema* t = findTable(table);
    EXPECT_NE(t, nullptr) << table;
    return *std::find_if(t->Indexes.begin(), t->Indexes.end(), [&](const SchemaIndex& i) { return i.Name == name; });
}

// Compares the ten settings a FieldDef carries against a schema row; the row's table name is used
// only in the trace.
void expectSame(const FieldDef& def, const SchemaField& row) {
    SCOPED_TRACE(std::string(row.Table) + "." + std::string(row.Name));
    EXPECT_EQ(def.Name, row.Name);
    EXPECT_EQ(def.Type, row.Type);
    EXPECT_EQ(def.Size, row.Size);
    EXPECT_EQ(def.AllowZeroLength, row.AllowZeroLength);
    EXPECT_EQ(def.Attributes, row.Attributes);
    EXPECT_EQ(def.DefaultValue, row.DefaultValue);
    EXPECT_EQ(def.OrdinalPosition, row.OrdinalPosition);
    EXPECT_EQ(def.Required, row.Required);
    EXPECT_EQ(def.ValidationRule, row.ValidationRule);
    EXPECT_EQ(def.ValidationText, row.ValidationText);
}

// Every member starts with a non-default value, so any member ClearFieldDef skipped would differ
// from the all-empty, zero and false row.
TEST(DefinitionRecords, ClearFieldDefResetsEveryMember) {
    FieldDef def{"Debit", kCurrency, 50, true, kAttrFixed, "0", 7, true, "Is Not Null", "text"};
    ClearFieldDef(def);
    expectSame(def, SchemaField{"", "", 0, 0, 0, "", 0, false, false, "", ""});
}

// ClearIndexDef resets the name and all five flags, but what it does to Fields depends on
// FieldsDimensioned: unset, the list is left untouched; set, each entry is emptied and the count
// kept, so two names become two empty strings.
TEST(DefinitionRecords, ClearIndexDefKeepsFieldsUntilDimensioned) {
    IndexDef def;
    def.Name = "PrimaryKey";
    def.Primary = def.Unique = def.Required = def.IgnoreNulls = def.Clustered = true;
    def.Fields = {"ContactID"};
    ClearIndexDef(def);
    EXPECT_EQ(def.Name, "");
    EXPECT_FALSE(def.Primary || def.Unique || def.Required || def.IgnoreNulls || def.Clustered);
    EXPECT_FALSE(def.FieldsDimensioned);
    EXPECT_EQ(def.Fields, std::vector<std::string>{"ContactID"});

    def.FieldsDimensioned = true;
    def.Fields = {"a", "b"};
    ClearIndexDef(def);
    EXPECT_TRUE(def.FieldsDimensioned);
    EXPECT_EQ(def.Fields, (std::vector<std::string>{"", ""}));
}

// Debit has the default "0" and a validation rule while Taxable has neither, so filling over Debit
// without a clear must write the empty values too, not skip them.
TEST(DefinitionRecords, FillFieldDefOverwritesEverySettingOfTheLastField) {
    FieldDef def;
    fillFieldDef(field("Transactions", "Debit"), def);
    expectSame(def, field("Transactions", "Debit"));
    fillFieldDef(field("Transactions", "Taxable"), def);  // no clear in between
    expectSame(def, field("Transactions", "Taxable"));
    EXPECT_EQ(def.ValidationRule, "");
    EXPECT_EQ(def.DefaultValue, "");
}

TEST(DefinitionRecords, FillFieldDefGivesASizeOnlyToText) {
    FieldDef def;
    // A memo row carrying a size of 50 still yields size 0, while the Text 255 row yields 255.
    const SchemaField oddMemo{"T", "Notes", kMemo, 50, kAttrVariable, "", 1, false, false, "", ""};
    fillFieldDef(oddMemo, def);
    EXPECT_EQ(def.Size, 0);
    fillFieldDef(field("Transactions", "TransactionDescription"), def);
    EXPECT_EQ(def.Size, 255);
}

// Three stale entries are replaced by exactly one, and FieldsDimensioned is set.
TEST(DefinitionRecords, FillIndexDefGivesExactlyOneFieldAndTheRowsFlags) {
    IndexDef def;
    def.Fields = {"x", "y", "z"};
    fillIndexDef(index("Miscellaneous", "DatabaseVersion"), def);
    EXPECT_TRUE(def.FieldsDimensioned);
    EXPECT_EQ(def.Name, "DatabaseVersion");
    EXPECT_EQ(def.Fields, std::vector<std::string>{"DatabaseVersion"});
    EXPECT_TRUE(def.Unique);
    EXPECT_FALSE(def.Primary || def.Required || def.IgnoreNulls || def.Clustered);

    // This index is named ContactID but is on AddressID, so Fields follows the row's Field, not
    // the index name.
    fillIndexDef(index("Addresses", "ContactID"), def);
    EXPECT_EQ(def.Fields, std::vector<std::string>{"AddressID"});
    EXPECT_FALSE(def.Unique);
}

// Fills, checks and clears one FieldDef and one IndexDef across every row of every table in
// creation order; the ASSERT stops the test before Fields[0] is read from a list of the wrong
// length.
TEST(DefinitionRecords, OneReusedRecordReproducesEveryRowOfTheBuild) {
    FieldDef fieldDef;
    IndexDef indexDef;
    for (const TableSchema& t : workspaceTables()) {
        for (const SchemaField& f : t.Fields) {
            fillFieldDef(f, fieldDef);
            expectSame(fieldDef, f);
            ClearFieldDef(fieldDef);
        }
        for (const SchemaIndex& i : t.Indexes) {
            fillIndexDef(i, indexDef);
            ASSERT_EQ(indexDef.Fields.size(), 1u);
            EXPECT_EQ(indexDef.Fields[0], i.Field);
            EXPECT_EQ(indexDef.Name, i.Name);
            EXPECT_EQ(indexDef.Primary, i.Primary);
            EXPECT_EQ(indexDef.Unique, i.Unique);
            EXPECT_EQ(indexDef.Required, i.Required);
            ClearIndexDef(indexDef);
        }
    }
}

}  // namespace
