/*
 * Resets and fills the builder's reusable field and index records from the schema rows.
 */
#include "schema/definition_records.hpp"
#include "schema/workspace_schema.hpp"

#include <string>

namespace schema {

void ClearFieldDef(FieldDef& def) {
    def = FieldDef{};
}

void ClearIndexDef(IndexDef& def) {
    def.Clustered = false;
    def.IgnoreNulls = false;
    def.Primary = false;
    def.Required = false;
    def.Unique = false;
    def.Name.clear();
    // Fields keeps its length; before the first fill, nothing in it is touched.
    if (def.FieldsDimensioned) {
        for (std::string& field : def.Fields) field.clear();
    }
}

void fillFieldDef(const SchemaField& field, FieldDef& def) {
    def.Name = field.Name;
    def.Type = field.Type;
    // A Memo row keeps Size 0, while Transactions.TransactionDescription gives 255.
    def.Size = field.Type == kText ? field.Size : 0;
    def.AllowZeroLength = field.AllowZeroLength;
    def.Attributes = field.Attributes;
    def.DefaultValue = field.DefaultValue;
    def.OrdinalPosition = field.OrdinalPosition;
    def.Required = field.Required;
    def.ValidationRule = field.ValidationRule;
    def.ValidationText = field.ValidationText;
}

void fillIndexDef(const SchemaIndex& index, IndexDef& def) {
    // Whatever Fields held before, it ends with exactly one element, the indexed field's name.
    def.Fields.assign(1, std::string(index.Field));
    def.FieldsDimensioned = true;
    def.Name = index.Name;
    def.Primary = index.Primary;
    def.Unique = index.Unique;
    def.Required = index.Required;
    def.IgnoreNulls = index.IgnoreNulls;
    def.Clustered = index.Clustered;
}

}  // namespace schema
