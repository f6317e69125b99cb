#pragma once
// The two definition records of the workspace schema builder. The builder owns one FieldDef
// and one IndexDef for a whole build and reuses them: it fills a record, hands it to the
// engine step that consumes it, and clears it afterwards, so no setting of one field or index
// can carry over to the next. Member names and widths are those the builder and the engine's
// field and index properties use.

#include <cstdint>
#include <string>
#include <vector>

namespace schema {

struct FieldDef {
    std::string Name;
    std::int16_t Type = 0;             // the engine's field type code (kLong, kText, ...)
    std::int16_t Size = 0;             // characters; applied only when Type is kText
    bool AllowZeroLength = false;      // applied only to kText and kMemo; never set, so False
    std::int32_t Attributes = 0;       // the engine's field attribute bits (kAttr...)
    std::string DefaultValue;          // default-value expression; "" means no default
    std::int16_t OrdinalPosition = 0;  // passed to the engine unchanged, 0 and gaps included
    bool Required = false;             // the field may not be Null
    std::string ValidationRule;        // "" means none
    std::string ValidationText;        // shown when the rule fails; "" means none
};

struct IndexDef {
    bool FieldsDimensioned = false;  // True once Fields has been given its elements; never reset
    bool Clustered = false;          // never set by the builder
    bool IgnoreNulls = false;        // never set by the builder
    std::string Name;
    bool Primary = false;
    bool Required = false;
    bool Unique = false;
    // The index's key fields in key order. The list is 1-based: position 1 is Fields[0].
    // The builder always gives it exactly one element.
    std::vector<std::string> Fields;
};

// Sets every text member to "" and every number and flag to 0/False.
void ClearFieldDef(FieldDef& def);

// Sets Clustered, IgnoreNulls, Primary, Required and Unique to False and Name to "". When
// FieldsDimensioned is True, also sets every element of Fields to "" (the list keeps its
// length). FieldsDimensioned itself does not change.
void ClearIndexDef(IndexDef& def);

}  // namespace schema
