#pragma once
// The contacts workspace schema as data: the 37 tables of a new workspace in creation order,
// every field (309) and every single-field index (138) exactly as the workspace builder creates
// them, and the engine codes they use; no relations. The rows are transcribed once, irregularities
// included on purpose (ordinal positions that start at 0 or skip a number, indexes named after
// other fields or fields a table lacks, the one Required field, the one Boolean, the one Text 255,
// the validation rule of Transactions.Debit and .Credit): an existing workspace and the record
// library's SQL depend on the schema being exactly this, so do not tidy it.
//
// The text columns a transfer fills from the source are Memo, so a value of any length is stored
// whole: the names, e-mail address, salutation, Identification, AccountName and AccountBSB of
// Contacts, Street, City, Country and Zip of Addresses, and Phones.PhoneNum; they keep their
// indexes and every other setting. Everything here is immutable and lives for the whole program.
// No engine is touched: a builder walks these rows through the data-access layer (fillFieldDef,
// fillIndexDef).

#include "schema/definition_records.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace schema {

// The engine's field type codes.
inline constexpr std::int16_t kBoolean = 1;
inline constexpr std::int16_t kLong = 4;      // 32-bit signed integer
inline constexpr std::int16_t kCurrency = 5;  // fixed point, four decimal places
inline constexpr std::int16_t kDate = 8;
inline constexpr std::int16_t kText = 10;  // with a size in characters (50 or 255 here)
inline constexpr std::int16_t kMemo = 12;  // long text, no size

// The engine's field attribute bits, and the two combinations the schema uses besides kAttrVariable.
inline constexpr std::int32_t kAttrFixed = 1;          // every non-key Long, Currency, Date, Boolean
inline constexpr std::int32_t kAttrVariable = 2;       // every Text and Memo
inline constexpr std::int32_t kAttrAutoIncrement = 16;
inline constexpr std::int32_t kAttrAutoKey = kAttrAutoIncrement | kAttrFixed;  // 17: table keys

// The locale the workspace database is created with.
inline constexpr std::string_view kWorkspaceLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The name of every table's primary index (Primary, Unique and Required, on the key field).
inline constexpr std::string_view kPrimaryKeyIndex = "PrimaryKey";

inline constexpr std::size_t kTableCount = 37;
inline constexpr std::size_t kFieldCount = 309;
inline constexpr std::size_t kIndexCount = 138;

// The order in which the builder creates the tables: the names compared without regard to
// letter case, the blank of "Account Types" sorting before letters.
inline constexpr std::array<std::string_view, kTableCount> kCreationOrder = {
    "Account Types", "Accounts",        "ActivityHistory", "ActivityList",    "Addresses",
    "AddressTags",   "AgreementHistory", "Alerts",         "CategoryTags",    "Cheques",
    "CompanyInfo",   "ContactOpts",     "Contacts",        "Emails",          "EmailTags",
    "Features",      "Ledger",          "LedgerTypes",     "ManageAgreement", "Managers",
    "Miscellaneous", "Owners",          "Payments",        "Phones",          "PhoneTags",
    "Preferences",   "Properties",      "PropertyTypes",   "TenantAgreement", "Tenants",
    "Terms",         "TradesPerson",    "Transactions",    "TransactionType", "Units",
    "Views",         "WorkOrder",
};

// One field of one table, as the builder creates it.
struct SchemaField {
    std::string_view Table;
    std::string_view Name;
    std::int16_t Type;  // kLong, kText, kMemo, kDate, kCurrency or kBoolean
    std::int16_t Size;  // Text only (50 or 255); 0 for every other type
    std::int32_t Attributes;
    std::string_view DefaultValue;  // "0" or "" (no default)
    std::int16_t OrdinalPosition;
    bool Required;
    bool AllowZeroLength;
    std::string_view ValidationRule;
    std::string_view ValidationText;
};

// One single-field index of one table, as the builder creates it.
struct SchemaIndex {
    std::string_view Table;
    std::string_view Name;
    std::string_view Field;
    bool Primary;
    bool Unique;
    bool Required;
    bool IgnoreNulls;
    bool Clustered;
};

// One table: its fields and its indexes, each in creation order.
struct TableSchema {
    std::string_view Name;
    std::span<const SchemaField> Fields;
    std::span<const SchemaIndex> Indexes;
};

// All kTableCount tables in kCreationOrder.
std::span<const TableSchema> workspaceTables();

// All kFieldCount fields and all kIndexCount indexes: grouped by table in creation order, each
// table's in its own order.
std::span<const SchemaField> workspaceFields();
std::span<const SchemaIndex> workspaceIndexes();

// The table of that name, compared without regard to letter case as the database compares
// names; nullptr when the workspace has no such table.
const TableSchema* findTable(std::string_view name);

// Fills def for one field as a table step does: every member from the row (the Size only for
// Text, 0 otherwise), all written, so nothing of an earlier field survives an uncleared def.
void fillFieldDef(const SchemaField& field, FieldDef& def);

// Fills def for one index as a table step does: Fields becomes exactly one element naming the
// indexed field (what it held is discarded), FieldsDimensioned True, Name and the five flags the row's.
void fillIndexDef(const SchemaIndex& index, IndexDef& def);

}  // namespace schema
