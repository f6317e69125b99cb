// The workspace schema rows, transcribed once. Each table's fields stand in creation order
// (which is also ascending ordinal position) and its indexes in creation order (the index
// names compared without regard to letter case). The compile-time checks at the end keep the
// rows grouped by table in kCreationOrder, so every table's rows form one contiguous span.

#include "schema/workspace_schema.hpp"

#include "vb/ascii.hpp"

#include <cstddef>

namespace schema {
namespace {

// Y and N spell the Boolean columns of both row tables so that each row fits on one line. In
// kFields, only Contacts.ContactID has Required set to Y, and AllowZeroLength is N on every row.
// In kIndexes, every PrimaryKey row reads Y, Y, Y, N, N, and Miscellaneous.DatabaseVersion is the
// only other row with Unique set to Y.
constexpr bool Y = true;
// No index row sets IgnoreNulls or Clustered, so both columns are N on all 138 rows.
constexpr bool N = false;

// The one validation rule of the workspace (Transactions.Debit and .Credit): they are not
// Required, a Null is refused by the rule instead.
constexpr std::string_view kNotNullRule = "Is Not Null";
// The message the engine shows when kNotNullRule refuses a value. Only the Debit and Credit rows
// of Transactions carry it, each paired with kNotNullRule; every other row leaves both the rule
// and the text "".
constexpr std::string_view kNotNullText = "You must enter a value for this field.";

// Table, Field, Type, Size, Attributes, Default, Pos, Required, AllowZeroLength, ValidationRule, ValidationText
constexpr SchemaField kFields[] = {
    // Account Types: 1 of 37
    {"Account Types",    "AccountTypeID",              kLong,     0,   kAttrAutoKey,  "",  0,  N, N, "",           ""},
    {"Account Types",    "AccountType",                kText,     50,  kAttrVariable, "",  1,  N, N, "",           ""},
    // Accounts: 2 of 37
    {"Accounts",         "AccountID",                  kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Accounts",         "AccountNumber",              kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Accounts",         "AccountName",                kMemo,     0,   kAttrVariable, "",  3,  N, N, "",           ""},
    {"Accounts",         "AccountTypeID",              kLong,     0,   kAttrFixed,    "",  4,  N, N, "",           ""},
    // ActivityHistory: 3 of 37
    {"ActivityHistory",  "ActivityHistoryID",          kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"ActivityHistory",  "ActivityID",                 kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"ActivityHistory",  "PropertyManagerID",          kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"ActivityHistory",  "AlertMemo",                  kMemo,     0,   kAttrVariable, "",  4,  N, N, "",           ""},
    {"ActivityHistory",  "Priority",                   kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"ActivityHistory",  "PostedOn",                   kDate,     0,   kAttrFixed,    "",  6,  N, N, "",           ""},
    {"ActivityHistory",  "UnitID",                     kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"ActivityHistory",  "CompleteOn",                 kDate,     0,   kAttrFixed,    "",  8,  N, N, "",           ""},
    {"ActivityHistory",  "CompleteComment",            kMemo,     0,   kAttrVariable, "",  9,  N, N, "",           ""},
    // ActivityList: 4 of 37
    {"ActivityList",     "ActivityID",                 kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"ActivityList",     "PropertyManagerID",          kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"ActivityList",     "AlertID",                    kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"ActivityList",     "AlertMemo",                  kMemo,     0,   kAttrVariable, "",  4,  N, N, "",           ""},
    {"ActivityList",     "Priority",                   kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"ActivityList",     "PostedOn",                   kDate,     0,   kAttrFixed,    "",  6,  N, N, "",           ""},
    {"ActivityList",     "UnitID",                     kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    // Addresses: 5 of 37
    {"Addresses",        "AddressID",                  kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Addresses",        "Street",                     kMemo,     0,   kAttrVariable, "",  2,  N, N, "",           ""},
    {"Addresses",        "City",                       kMemo,     0,   kAttrVariable, "",  3,  N, N, "",           ""},
    {"Addresses",        "Country",                    kMemo,     0,   kAttrVariable, "",  4,  N, N, "",           ""},
    {"Addresses",        "Zip",                        kMemo,     0,   kAttrVariable, "",  5,  N, N, "",           ""},
    {"Addresses",        "ContactID",                  kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"Addresses",        "AddressTagID",               kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"Addresses",        "Comment",                    kText,     50,  kAttrVariable, "",  8,  N, N, "",           ""},
    {"Addresses",        "Mailing",                    kText,     50,  kAttrVariable, "",  9,  N, N, "",           ""},
    // AddressTags: 6 of 37
    {"AddressTags",      "AddressTagID",               kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"AddressTags",      "AddressTagString",           kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"AddressTags",      "Locked",                     kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    // AgreementHistory: 7 of 37
    {"AgreementHistory", "TenancyHistoryID",           kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"AgreementHistory", "PropertyID",                 kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"AgreementHistory", "IsMailing",                  kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"AgreementHistory", "PriTenID",                   kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"AgreementHistory", "PriTenPct",                  kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"AgreementHistory", "SecTenID",                   kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"AgreementHistory", "SecTenPct",                  kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"AgreementHistory", "OthTenID",                   kLong,     0,   kAttrFixed,    "0", 8,  N, N, "",           ""},
    {"AgreementHistory", "OthTenPct",                  kLong,     0,   kAttrFixed,    "0", 9,  N, N, "",           ""},
    {"AgreementHistory", "IsConsolidated",             kText,     50,  kAttrVariable, "",  10, N, N, "",           ""},
    {"AgreementHistory", "ContractBeginDate",          kText,     50,  kAttrVariable, "",  11, N, N, "",           ""},
    {"AgreementHistory", "ContractEndDate",            kText,     50,  kAttrVariable, "",  12, N, N, "",           ""},
    {"AgreementHistory", "NextInspectDate",            kText,     50,  kAttrVariable, "",  13, N, N, "",           ""},
    {"AgreementHistory", "InspectCycle",               kText,     50,  kAttrVariable, "",  14, N, N, "",           ""},
    {"AgreementHistory", "ContractRenewDate",          kText,     50,  kAttrVariable, "",  15, N, N, "",           ""},
    {"AgreementHistory", "PropertyManagerID",          kLong,     0,   kAttrFixed,    "0", 16, N, N, "",           ""},
    {"AgreementHistory", "ContractRentPweek",          kText,     50,  kAttrVariable, "",  17, N, N, "",           ""},
    {"AgreementHistory", "ContractLateFee",            kText,     50,  kAttrVariable, "",  18, N, N, "",           ""},
    {"AgreementHistory", "ContractLateDays",           kText,     50,  kAttrVariable, "",  19, N, N, "",           ""},
    {"AgreementHistory", "ContractChargeLateFee",      kText,     50,  kAttrVariable, "",  20, N, N, "",           ""},
    {"AgreementHistory", "ContractForcePostDay",       kText,     50,  kAttrVariable, "",  21, N, N, "",           ""},
    {"AgreementHistory", "ContractBondAmount",         kText,     50,  kAttrVariable, "",  22, N, N, "",           ""},
    {"AgreementHistory", "ContractBondReceipt",        kText,     50,  kAttrVariable, "",  23, N, N, "",           ""},
    {"AgreementHistory", "ContractLastPaid",           kText,     50,  kAttrVariable, "",  24, N, N, "",           ""},
    {"AgreementHistory", "ContractLastAmount",         kText,     50,  kAttrVariable, "",  25, N, N, "",           ""},
    {"AgreementHistory", "ContractLastRentChargeDate", kDate,     0,   kAttrFixed,    "",  26, N, N, "",           ""},
    {"AgreementHistory", "LastDate",                   kText,     50,  kAttrVariable, "",  27, N, N, "",           ""},
    {"AgreementHistory", "PaidCredit",                 kText,     50,  kAttrVariable, "",  28, N, N, "",           ""},
    {"AgreementHistory", "PaidArrears",                kText,     50,  kAttrVariable, "",  29, N, N, "",           ""},
    {"AgreementHistory", "ProrataBal",                 kText,     50,  kAttrVariable, "",  30, N, N, "",           ""},
    {"AgreementHistory", "MoveOutFee",                 kText,     50,  kAttrVariable, "",  31, N, N, "",           ""},
    {"AgreementHistory", "InspectFinal",               kText,     50,  kAttrVariable, "",  32, N, N, "",           ""},
    {"AgreementHistory", "InspectedBy",                kText,     50,  kAttrVariable, "",  33, N, N, "",           ""},
    {"AgreementHistory", "InspectRef",                 kText,     50,  kAttrVariable, "",  34, N, N, "",           ""},
    {"AgreementHistory", "BondRepairs",                kText,     50,  kAttrVariable, "",  35, N, N, "",           ""},
    {"AgreementHistory", "BondCleaning",               kText,     50,  kAttrVariable, "",  36, N, N, "",           ""},
    {"AgreementHistory", "BondOther",                  kText,     50,  kAttrVariable, "",  37, N, N, "",           ""},
    {"AgreementHistory", "BondBal",                    kText,     50,  kAttrVariable, "",  38, N, N, "",           ""},
    {"AgreementHistory", "RentBal",                    kText,     50,  kAttrVariable, "",  39, N, N, "",           ""},
    {"AgreementHistory", "TotalBal",                   kText,     50,  kAttrVariable, "",  40, N, N, "",           ""},
    // Alerts: 8 of 37
    {"Alerts",           "AlertID",                    kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Alerts",           "AlertString",                kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Alerts",           "AlertPriority",              kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Alerts",           "Escalated",                  kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    // CategoryTags: 9 of 37
    {"CategoryTags",     "CategoryID",                 kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"CategoryTags",     "CategoryTagString",          kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"CategoryTags",     "Locked",                     kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    // Cheques: 10 of 37
    {"Cheques",          "ChequeID",                   kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Cheques",          "ChequeNum",                  kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"Cheques",          "Amount",                     kCurrency, 0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Cheques",          "TransactionID",              kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"Cheques",          "ChequeStatus",               kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"Cheques",          "ChequeMemo",                 kMemo,     0,   kAttrVariable, "",  6,  N, N, "",           ""},
    {"Cheques",          "ContactID",                  kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"Cheques",          "ReceiptStatus",              kText,     50,  kAttrVariable, "",  8,  N, N, "",           ""},
    {"Cheques",          "PaidReferenceID",            kLong,     0,   kAttrFixed,    "0", 9,  N, N, "",           ""},
    {"Cheques",          "PaidTypeID",                 kLong,     0,   kAttrFixed,    "0", 10, N, N, "",           ""},
    {"Cheques",          "PropertyID",                 kLong,     0,   kAttrFixed,    "0", 11, N, N, "",           ""},
    {"Cheques",          "TransactionStatus",          kText,     50,  kAttrVariable, "",  12, N, N, "",           ""},
    // CompanyInfo: 11 of 37
    {"CompanyInfo",      "ID",                         kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"CompanyInfo",      "CompanyName",                kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"CompanyInfo",      "Address",                    kText,     50,  kAttrVariable, "",  4,  N, N, "",           ""},
    {"CompanyInfo",      "City",                       kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"CompanyInfo",      "State",                      kText,     50,  kAttrVariable, "",  6,  N, N, "",           ""},
    {"CompanyInfo",      "Zip",                        kText,     50,  kAttrVariable, "",  7,  N, N, "",           ""},
    {"CompanyInfo",      "Phone",                      kText,     50,  kAttrVariable, "",  8,  N, N, "",           ""},
    {"CompanyInfo",      "ABN",                        kText,     50,  kAttrVariable, "",  9,  N, N, "",           ""},
    {"CompanyInfo",      "ACN",                        kText,     50,  kAttrVariable, "",  10, N, N, "",           ""},
    {"CompanyInfo",      "Logo",                       kText,     50,  kAttrVariable, "",  11, N, N, "",           ""},
    {"CompanyInfo",      "LastBatchRun",               kText,     50,  kAttrVariable, "",  12, N, N, "",           ""},
    {"CompanyInfo",      "LastArchived",               kText,     50,  kAttrVariable, "",  13, N, N, "",           ""},
    {"CompanyInfo",      "LastOpened",                 kText,     50,  kAttrVariable, "",  14, N, N, "",           ""},
    {"CompanyInfo",      "DatabaseVersion",            kText,     50,  kAttrVariable, "",  15, N, N, "",           ""},
    {"CompanyInfo",      "NumberOfUsers",              kText,     50,  kAttrVariable, "",  16, N, N, "",           ""},
    {"CompanyInfo",      "Preferences",                kMemo,     0,   kAttrVariable, "",  18, N, N, "",           ""},
    // ContactOpts: 12 of 37
    {"ContactOpts",      "ViewExpand",                 kText,     50,  kAttrVariable, "",  1,  N, N, "",           ""},
    {"ContactOpts",      "AddressTagID",               kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"ContactOpts",      "PhoneTagID",                 kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"ContactOpts",      "EmailTagID",                 kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"ContactOpts",      "DispAddressID",              kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"ContactOpts",      "DispPhoneID1",               kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"ContactOpts",      "DispPhoneID2",               kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"ContactOpts",      "ContactID",                  kLong,     0,   kAttrFixed,    "0", 8,  N, N, "",           ""},
    // Contacts: 13 of 37
    {"Contacts",         "ContactID",                  kLong,     0,   kAttrAutoKey,  "",  1,  Y, N, "",           ""},
    {"Contacts",         "FirstName",                  kMemo,     0,   kAttrVariable, "",  2,  N, N, "",           ""},
    {"Contacts",         "MiddleName",                 kMemo,     0,   kAttrVariable, "",  3,  N, N, "",           ""},
    {"Contacts",         "LastName",                   kMemo,     0,   kAttrVariable, "",  4,  N, N, "",           ""},
    {"Contacts",         "Salutation",                 kMemo,     0,   kAttrVariable, "",  5,  N, N, "",           ""},
    {"Contacts",         "CategoryID1",                kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"Contacts",         "CategoryID2",                kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"Contacts",         "Inactive",                   kText,     50,  kAttrVariable, "",  8,  N, N, "",           ""},
    {"Contacts",         "Individual",                 kText,     50,  kAttrVariable, "",  9,  N, N, "",           ""},
    {"Contacts",         "Occupation",                 kMemo,     0,   kAttrVariable, "",  10, N, N, "",           ""},
    {"Contacts",         "Identification",             kMemo,     0,   kAttrVariable, "",  11, N, N, "",           ""},
    {"Contacts",         "AccountName",                kMemo,     0,   kAttrVariable, "",  12, N, N, "",           ""},
    {"Contacts",         "AccountNumber",              kText,     50,  kAttrVariable, "",  13, N, N, "",           ""},
    {"Contacts",         "AccountBSB",                 kMemo,     0,   kAttrVariable, "",  14, N, N, "",           ""},
    {"Contacts",         "ClientType",                 kText,     50,  kAttrVariable, "",  15, N, N, "",           ""},
    {"Contacts",         "ClientNotes",                kMemo,     0,   kAttrVariable, "",  16, N, N, "",           ""},
    // Emails: 14 of 37
    {"Emails",           "EmailID",                    kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Emails",           "EmailAddr",                  kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Emails",           "ContactID",                  kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Emails",           "EmailTagID",                 kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    // EmailTags: 15 of 37
    {"EmailTags",        "EmailTagID",                 kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"EmailTags",        "EmailTagString",             kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"EmailTags",        "Locked",                     kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    // Features: 16 of 37
    {"Features",         "FeatureID",                  kLong,     0,   kAttrAutoKey,  "",  0,  N, N, "",           ""},
    {"Features",         "MainFeature",                kMemo,     0,   kAttrVariable, "",  1,  N, N, "",           ""},
    {"Features",         "SubFeature",                 kMemo,     0,   kAttrVariable, "",  2,  N, N, "",           ""},
    {"Features",         "UserFeature",                kMemo,     0,   kAttrVariable, "",  3,  N, N, "",           ""},
    // Ledger: 17 of 37
    {"Ledger",           "LedgerID",                   kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Ledger",           "Balance",                    kCurrency, 0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"Ledger",           "LedgerTypeID",               kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Ledger",           "LedgerReferenceID",          kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"Ledger",           "LedgerPropertyID",           kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    // LedgerTypes: 18 of 37
    {"LedgerTypes",      "LedgerTypeID",               kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"LedgerTypes",      "LedgerType",                 kMemo,     0,   kAttrVariable, "",  2,  N, N, "",           ""},
    // ManageAgreement: 19 of 37
    {"ManageAgreement",  "ManageID",                   kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"ManageAgreement",  "StartDate",                  kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"ManageAgreement",  "EndDate",                    kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"ManageAgreement",  "ManagerID",                  kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"ManageAgreement",  "PropertyID",                 kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"ManageAgreement",  "FixedFee",                   kCurrency, 0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"ManageAgreement",  "PercentFee",                 kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"ManageAgreement",  "InspectFee",                 kCurrency, 0,   kAttrFixed,    "0", 8,  N, N, "",           ""},
    // Managers: 20 of 37
    {"Managers",         "ManagerID",                  kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Managers",         "ContactID",                  kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Managers",         "Username",                   kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"Managers",         "Password",                   kText,     50,  kAttrVariable, "",  4,  N, N, "",           ""},
    {"Managers",         "Accesslevel",                kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"Managers",         "Other",                      kText,     50,  kAttrVariable, "",  6,  N, N, "",           ""},
    // Miscellaneous: 21 of 37
    {"Miscellaneous",    "MiscID",                     kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Miscellaneous",    "DatabaseVersion",            kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Miscellaneous",    "NumberOfUsers",              kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Miscellaneous",    "DatabaseCreateDate",         kDate,     0,   kAttrFixed,    "",  4,  N, N, "",           ""},
    {"Miscellaneous",    "LastDateOpened",             kDate,     0,   kAttrFixed,    "",  5,  N, N, "",           ""},
    // Owners: 22 of 37
    {"Owners",           "OwnerID",                    kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Owners",           "ContactID",                  kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"Owners",           "PaymentOption",              kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    // Payments: 23 of 37
    {"Payments",         "PaymentID",                  kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Payments",         "Amount",                     kCurrency, 0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"Payments",         "TransactionID",              kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Payments",         "PaymentMemo",                kMemo,     0,   kAttrVariable, "",  4,  N, N, "",           ""},
    {"Payments",         "ContactID",                  kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"Payments",         "ChequeNum",                  kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"Payments",         "ReceiptStatus",              kText,     50,  kAttrVariable, "",  7,  N, N, "",           ""},
    {"Payments",         "PaidReferenceID",            kLong,     0,   kAttrFixed,    "0", 8,  N, N, "",           ""},
    {"Payments",         "PaidTypeID",                 kLong,     0,   kAttrFixed,    "0", 9,  N, N, "",           ""},
    {"Payments",         "PropertyID",                 kLong,     0,   kAttrFixed,    "0", 10, N, N, "",           ""},
    {"Payments",         "TransactionStatus",          kText,     50,  kAttrVariable, "",  11, N, N, "",           ""},
    // Phones: 24 of 37
    {"Phones",           "PhoneID",                    kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Phones",           "PhoneNum",                   kMemo,     0,   kAttrVariable, "",  2,  N, N, "",           ""},
    {"Phones",           "ContactID",                  kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"Phones",           "PhoneTagID",                 kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    // PhoneTags: 25 of 37
    {"PhoneTags",        "PhoneTagID",                 kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"PhoneTags",        "PhoneTagString",             kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"PhoneTags",        "Locked",                     kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    // Preferences: 26 of 37
    {"Preferences",      "PreferenceID",               kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Preferences",      "RunRentOnStartUp",           kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    // Properties: 27 of 37
    {"Properties",       "PropertyID",                 kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Properties",       "Unit_Num",                   kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Properties",       "Street_Num",                 kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"Properties",       "Street",                     kText,     50,  kAttrVariable, "",  4,  N, N, "",           ""},
    {"Properties",       "City",                       kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"Properties",       "State",                      kText,     50,  kAttrVariable, "",  6,  N, N, "",           ""},
    {"Properties",       "Country",                    kText,     50,  kAttrVariable, "",  7,  N, N, "",           ""},
    {"Properties",       "Zip",                        kText,     50,  kAttrVariable, "",  8,  N, N, "",           ""},
    {"Properties",       "Title",                      kText,     50,  kAttrVariable, "",  9,  N, N, "",           ""},
    {"Properties",       "MultiDwell",                 kText,     50,  kAttrVariable, "",  10, N, N, "",           ""},
    {"Properties",       "PriOwnerID",                 kLong,     0,   kAttrFixed,    "0", 11, N, N, "",           ""},
    {"Properties",       "PriOwnerPct",                kLong,     0,   kAttrFixed,    "0", 12, N, N, "",           ""},
    {"Properties",       "SecOwnerID",                 kLong,     0,   kAttrFixed,    "0", 13, N, N, "",           ""},
    {"Properties",       "SecOwnerPct",                kLong,     0,   kAttrFixed,    "0", 14, N, N, "",           ""},
    {"Properties",       "OthOwnerID",                 kLong,     0,   kAttrFixed,    "0", 15, N, N, "",           ""},
    {"Properties",       "OthOwnerPct",                kLong,     0,   kAttrFixed,    "0", 16, N, N, "",           ""},
    {"Properties",       "PropManagerID",              kLong,     0,   kAttrFixed,    "0", 17, N, N, "",           ""},
    {"Properties",       "PropertyTypeID",             kLong,     0,   kAttrFixed,    "0", 18, N, N, "",           ""},
    {"Properties",       "IsConsolidated",             kText,     50,  kAttrVariable, "",  19, N, N, "",           ""},
    {"Properties",       "AgreeBeginDate",             kText,     50,  kAttrVariable, "",  20, N, N, "",           ""},
    {"Properties",       "AgreeEndDate",               kText,     50,  kAttrVariable, "",  21, N, N, "",           ""},
    {"Properties",       "AgreeFlatRate",              kText,     50,  kAttrVariable, "",  22, N, N, "",           ""},
    {"Properties",       "AgreeFlatFee",               kText,     50,  kAttrVariable, "",  23, N, N, "",           ""},
    {"Properties",       "AgreeAllFees",               kText,     50,  kAttrVariable, "",  24, N, N, "",           ""},
    {"Properties",       "AgreeExpRent",               kText,     50,  kAttrVariable, "",  25, N, N, "",           ""},
    {"Properties",       "Features",                   kMemo,     0,   kAttrVariable, "",  26, N, N, "",           ""},
    {"Properties",       "Summary",                    kMemo,     0,   kAttrVariable, "",  27, N, N, "",           ""},
    {"Properties",       "Notes",                      kMemo,     0,   kAttrVariable, "",  28, N, N, "",           ""},
    {"Properties",       "LastInspected",              kText,     50,  kAttrVariable, "",  29, N, N, "",           ""},
    {"Properties",       "TenancyID",                  kLong,     0,   kAttrFixed,    "0", 30, N, N, "",           ""},
    {"Properties",       "LastTenancyID",              kLong,     0,   kAttrFixed,    "0", 31, N, N, "",           ""},
    // PropertyTypes: 28 of 37
    {"PropertyTypes",    "PropertyTypeID",             kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"PropertyTypes",    "PropertyString",             kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    // TenantAgreement: 29 of 37
    {"TenantAgreement",  "TenancyID",                  kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"TenantAgreement",  "PropertyID",                 kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"TenantAgreement",  "IsMailing",                  kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"TenantAgreement",  "PriTenID",                   kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"TenantAgreement",  "PriTenPct",                  kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"TenantAgreement",  "SecTenID",                   kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"TenantAgreement",  "SecTenPct",                  kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"TenantAgreement",  "OthTenID",                   kLong,     0,   kAttrFixed,    "0", 8,  N, N, "",           ""},
    {"TenantAgreement",  "OthTenPct",                  kLong,     0,   kAttrFixed,    "0", 9,  N, N, "",           ""},
    {"TenantAgreement",  "IsConsolidated",             kText,     50,  kAttrVariable, "",  10, N, N, "",           ""},
    {"TenantAgreement",  "ContractBeginDate",          kText,     50,  kAttrVariable, "",  11, N, N, "",           ""},
    {"TenantAgreement",  "ContractLastRenewDate",      kText,     50,  kAttrVariable, "",  12, N, N, "",           ""},
    {"TenantAgreement",  "ContractNextRenewDate",      kText,     50,  kAttrVariable, "",  13, N, N, "",           ""},
    {"TenantAgreement",  "ContractRenewCycle",         kText,     50,  kAttrVariable, "",  14, N, N, "",           ""},
    {"TenantAgreement",  "ContractEndDate",            kText,     50,  kAttrVariable, "",  15, N, N, "",           ""},
    {"TenantAgreement",  "NextInspectDate",            kText,     50,  kAttrVariable, "",  16, N, N, "",           ""},
    {"TenantAgreement",  "InspectCycle",               kText,     50,  kAttrVariable, "",  17, N, N, "",           ""},
    {"TenantAgreement",  "ContractRenewMailer",        kText,     50,  kAttrVariable, "",  18, N, N, "",           ""},
    {"TenantAgreement",  "PropertyManagerID",          kLong,     0,   kAttrFixed,    "0", 19, N, N, "",           ""},
    {"TenantAgreement",  "ContractRentPweek",          kText,     50,  kAttrVariable, "",  20, N, N, "",           ""},
    {"TenantAgreement",  "ContractLateFee",            kText,     50,  kAttrVariable, "",  21, N, N, "",           ""},
    {"TenantAgreement",  "ContractLateDays",           kText,     50,  kAttrVariable, "",  22, N, N, "",           ""},
    {"TenantAgreement",  "ContractChargeLateFee",      kText,     50,  kAttrVariable, "",  23, N, N, "",           ""},
    {"TenantAgreement",  "ContractForcePostDay",       kText,     50,  kAttrVariable, "",  24, N, N, "",           ""},
    {"TenantAgreement",  "ContractBondAmount",         kText,     50,  kAttrVariable, "",  25, N, N, "",           ""},
    {"TenantAgreement",  "ContractBondReceipt",        kText,     50,  kAttrVariable, "",  26, N, N, "",           ""},
    {"TenantAgreement",  "ContractLastPaid",           kText,     50,  kAttrVariable, "",  27, N, N, "",           ""},
    {"TenantAgreement",  "ContractLastAmount",         kText,     50,  kAttrVariable, "",  28, N, N, "",           ""},
    {"TenantAgreement",  "ContractLastRentChargeDate", kText,     50,  kAttrVariable, "",  29, N, N, "",           ""},
    {"TenantAgreement",  "ContractHistoryID",          kLong,     0,   kAttrFixed,    "0", 30, N, N, "",           ""},
    // Tenants: 30 of 37
    {"Tenants",          "TenantID",                   kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Tenants",          "AgreementID",                kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"Tenants",          "ContactID",                  kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    // Terms: 31 of 37
    {"Terms",            "TermsID",                    kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Terms",            "TermsString",                kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Terms",            "Days",                       kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    // TradesPerson: 32 of 37
    {"TradesPerson",     "TradesPersonID",             kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"TradesPerson",     "ContactID",                  kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"TradesPerson",     "ABN",                        kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"TradesPerson",     "PaymentTerms",               kText,     50,  kAttrVariable, "",  4,  N, N, "",           ""},
    {"TradesPerson",     "PaymentOption",              kText,     50,  kAttrVariable, "",  5,  N, N, "",           ""},
    {"TradesPerson",     "Services",                   kMemo,     0,   kAttrVariable, "",  6,  N, N, "",           ""},
    // Transactions: 33 of 37
    {"Transactions",     "TransactionID",              kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Transactions",     "TransactionNumber",          kLong,     0,   kAttrFixed,    "",  2,  N, N, "",           ""},
    {"Transactions",     "TransactionDate",            kDate,     0,   kAttrFixed,    "",  3,  N, N, "",           ""},
    {"Transactions",     "TransactionDescription",     kText,     255, kAttrVariable, "",  4,  N, N, "",           ""},
    {"Transactions",     "TransactionTypeID",          kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"Transactions",     "AccountID",                  kLong,     0,   kAttrFixed,    "",  6,  N, N, "",           ""},
    {"Transactions",     "Debit",                      kCurrency, 0,   kAttrFixed,    "0", 7,  N, N, kNotNullRule, kNotNullText},
    {"Transactions",     "Credit",                     kCurrency, 0,   kAttrFixed,    "0", 8,  N, N, kNotNullRule, kNotNullText},
    {"Transactions",     "Taxable",                    kBoolean,  0,   kAttrFixed,    "",  9,  N, N, "",           ""},
    {"Transactions",     "LedgerID",                   kLong,     0,   kAttrFixed,    "0", 10, N, N, "",           ""},
    {"Transactions",     "TransactionStatus",          kText,     50,  kAttrVariable, "",  11, N, N, "",           ""},
    // TransactionType: 34 of 37
    {"TransactionType",  "TransactionTypeID",          kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"TransactionType",  "TransactionType",            kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    // Units: 35 of 37
    {"Units",            "UnitID",                     kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Units",            "PropID",                     kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"Units",            "UnitNum",                    kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"Units",            "Features",                   kMemo,     0,   kAttrVariable, "",  4,  N, N, "",           ""},
    // Views: 36 of 37
    {"Views",            "ID",                         kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"Views",            "TagString",                  kText,     50,  kAttrVariable, "",  2,  N, N, "",           ""},
    {"Views",            "SortBy",                     kText,     50,  kAttrVariable, "",  3,  N, N, "",           ""},
    {"Views",            "PrimFilter",                 kText,     50,  kAttrVariable, "",  4,  N, N, "",           ""},
    {"Views",            "PrimCategoryID",             kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"Views",            "SecFilter",                  kText,     50,  kAttrVariable, "",  6,  N, N, "",           ""},
    {"Views",            "SecCategoryID",              kLong,     0,   kAttrFixed,    "0", 7,  N, N, "",           ""},
    {"Views",            "Blocked",                    kText,     50,  kAttrVariable, "",  8,  N, N, "",           ""},
    // WorkOrder: 37 of 37
    {"WorkOrder",        "WorkOrderID",                kLong,     0,   kAttrAutoKey,  "",  1,  N, N, "",           ""},
    {"WorkOrder",        "PropertyManagerID",          kLong,     0,   kAttrFixed,    "0", 2,  N, N, "",           ""},
    {"WorkOrder",        "PropertyID",                 kLong,     0,   kAttrFixed,    "0", 3,  N, N, "",           ""},
    {"WorkOrder",        "ContactID",                  kLong,     0,   kAttrFixed,    "0", 4,  N, N, "",           ""},
    {"WorkOrder",        "UnitID",                     kLong,     0,   kAttrFixed,    "0", 5,  N, N, "",           ""},
    {"WorkOrder",        "TradespersonID",             kLong,     0,   kAttrFixed,    "0", 6,  N, N, "",           ""},
    {"WorkOrder",        "JobDescription",             kMemo,     0,   kAttrVariable, "",  7,  N, N, "",           ""},
    {"WorkOrder",        "Price",                      kText,     50,  kAttrVariable, "",  9,  N, N, "",           ""},
    {"WorkOrder",        "ReportDate",                 kDate,     0,   kAttrFixed,    "",  10, N, N, "",           ""},
    {"WorkOrder",        "QuoteDate",                  kDate,     0,   kAttrFixed,    "",  11, N, N, "",           ""},
    {"WorkOrder",        "AuthoriseDate",              kDate,     0,   kAttrFixed,    "",  12, N, N, "",           ""},
    {"WorkOrder",        "CompletionDate",             kDate,     0,   kAttrFixed,    "",  13, N, N, "",           ""},
    {"WorkOrder",        "ExpectComplete",             kDate,     0,   kAttrFixed,    "",  14, N, N, "",           ""},
    {"WorkOrder",        "Comments",                   kMemo,     0,   kAttrVariable, "",  15, N, N, "",           ""},
    {"WorkOrder",        "Recurring",                  kLong,     0,   kAttrFixed,    "0", 16, N, N, "",           ""},
    {"WorkOrder",        "Notified",                   kLong,     0,   kAttrFixed,    "0", 17, N, N, "",           ""},
};

// Table, Index, Field, Primary, Unique, Required, IgnoreNulls, Clustered
constexpr SchemaIndex kIndexes[] = {
    // Account Types
    {"Account Types",    "PrimaryKey",        "AccountTypeID",     Y, Y, Y, N, N},
    // Accounts
    {"Accounts",         "AccountTypeID",     "AccountTypeID",     N, N, N, N, N},
    {"Accounts",         "PrimaryKey",        "AccountID",         Y, Y, Y, N, N},
    // ActivityHistory
    {"ActivityHistory",  "ActivityID",        "ActivityID",        N, N, N, N, N},
    {"ActivityHistory",  "PrimaryKey",        "ActivityHistoryID", Y, Y, Y, N, N},
    {"ActivityHistory",  "PropertyManagerID", "PropertyManagerID", N, N, N, N, N},
    {"ActivityHistory",  "UnitID",            "UnitID",            N, N, N, N, N},
    // ActivityList
    {"ActivityList",     "ActivityID",        "ActivityID",        N, N, N, N, N},
    {"ActivityList",     "AlertID",           "AlertID",           N, N, N, N, N},
    {"ActivityList",     "PrimaryKey",        "ActivityID",        Y, Y, Y, N, N},
    {"ActivityList",     "PropertyManagerID", "PropertyManagerID", N, N, N, N, N},
    {"ActivityList",     "UnitID",            "UnitID",            N, N, N, N, N},
    // Addresses
    {"Addresses",        "AddressTagID",      "AddressTagID",      N, N, N, N, N},
    {"Addresses",        "ContactID",         "AddressID",         N, N, N, N, N},
    {"Addresses",        "ContactID1",        "ContactID",         N, N, N, N, N},
    {"Addresses",        "PrimaryKey",        "AddressID",         Y, Y, Y, N, N},
    // AddressTags
    {"AddressTags",      "AddressTagID",      "AddressTagID",      N, N, N, N, N},
    {"AddressTags",      "PrimaryKey",        "AddressTagID",      Y, Y, Y, N, N},
    // AgreementHistory
    {"AgreementHistory", "ContractLastPaid",  "ContractLastPaid",  N, N, N, N, N},
    {"AgreementHistory", "PrimaryKey",        "TenancyHistoryID",  Y, Y, Y, N, N},
    {"AgreementHistory", "PriTenID",          "PriTenID",          N, N, N, N, N},
    {"AgreementHistory", "SecTenID",          "SecTenID",          N, N, N, N, N},
    {"AgreementHistory", "TenancyID",         "TenancyHistoryID",  N, N, N, N, N},
    {"AgreementHistory", "UnitID",            "PropertyID",        N, N, N, N, N},
    // Alerts
    {"Alerts",           "AlertID",           "AlertID",           N, N, N, N, N},
    {"Alerts",           "PrimaryKey",        "AlertID",           Y, Y, Y, N, N},
    // CategoryTags
    {"CategoryTags",     "CategoryID",        "CategoryID",        N, N, N, N, N},
    {"CategoryTags",     "PrimaryKey",        "CategoryID",        Y, Y, Y, N, N},
    // Cheques
    {"Cheques",          "ChequeID",          "ChequeID",          N, N, N, N, N},
    {"Cheques",          "ContactID",         "ContactID",         N, N, N, N, N},
    {"Cheques",          "PrimaryKey",        "ChequeID",          Y, Y, Y, N, N},
    {"Cheques",          "PropertyID",        "PropertyID",        N, N, N, N, N},
    {"Cheques",          "TransactionID",     "TransactionID",     N, N, N, N, N},
    // CompanyInfo
    {"CompanyInfo",      "NumberOfUsers",     "NumberOfUsers",     N, N, N, N, N},
    {"CompanyInfo",      "PrimaryKey",        "ID",                Y, Y, Y, N, N},
    // ContactOpts
    {"ContactOpts",      "AddressTagID",      "AddressTagID",      N, N, N, N, N},
    {"ContactOpts",      "ContactID",         "ContactID",         N, N, N, N, N},
    {"ContactOpts",      "EmailTagID",        "EmailTagID",        N, N, N, N, N},
    {"ContactOpts",      "PhoneTagID",        "PhoneTagID",        N, N, N, N, N},
    {"ContactOpts",      "PrimaryKey",        "ContactID",         Y, Y, Y, N, N},
    // Contacts
    {"Contacts",         "Identification",    "Identification",    N, N, N, N, N},
    {"Contacts",         "LastName",          "LastName",          N, N, N, N, N},
    {"Contacts",         "PrimaryKey",        "ContactID",         Y, Y, Y, N, N},
    // Emails
    {"Emails",           "ContactID",         "ContactID",         N, N, N, N, N},
    {"Emails",           "EmailID",           "EmailID",           N, N, N, N, N},
    {"Emails",           "EmailTagID",        "EmailTagID",        N, N, N, N, N},
    {"Emails",           "PrimaryKey",        "EmailID",           Y, Y, Y, N, N},
    // EmailTags
    {"EmailTags",        "EmailTagID",        "EmailTagID",        N, N, N, N, N},
    {"EmailTags",        "PrimaryKey",        "EmailTagID",        Y, Y, Y, N, N},
    // Features
    {"Features",         "FeatureID",         "FeatureID",         N, N, N, N, N},
    {"Features",         "PrimaryKey",        "FeatureID",         Y, Y, Y, N, N},
    // Ledger
    {"Ledger",           "AgentTransID",      "LedgerID",          N, N, N, N, N},
    {"Ledger",           "LedgerPropertyID",  "LedgerPropertyID",  N, N, N, N, N},
    {"Ledger",           "LedgerReferenceID", "LedgerReferenceID", N, N, N, N, N},
    {"Ledger",           "ManagerID",         "LedgerTypeID",      N, N, N, N, N},
    {"Ledger",           "PrimaryKey",        "LedgerID",          Y, Y, Y, N, N},
    {"Ledger",           "TransactionID",     "Balance",           N, N, N, N, N},
    // LedgerTypes
    {"LedgerTypes",      "LedgerTypeID",      "LedgerTypeID",      N, N, N, N, N},
    {"LedgerTypes",      "PrimaryKey",        "LedgerTypeID",      Y, Y, Y, N, N},
    // ManageAgreement
    {"ManageAgreement",  "ManageID",          "ManageID",          N, N, N, N, N},
    {"ManageAgreement",  "ManagerID",         "ManagerID",         N, N, N, N, N},
    {"ManageAgreement",  "PrimaryKey",        "ManageID",          Y, Y, Y, N, N},
    {"ManageAgreement",  "PropertyID",        "PropertyID",        N, N, N, N, N},
    // Managers
    {"Managers",         "ContactID",         "ContactID",         N, N, N, N, N},
    {"Managers",         "ManagerID",         "ManagerID",         N, N, N, N, N},
    {"Managers",         "PrimaryKey",        "ManagerID",         Y, Y, Y, N, N},
    // Miscellaneous
    {"Miscellaneous",    "DatabaseVersion",   "DatabaseVersion",   N, Y, N, N, N},
    {"Miscellaneous",    "MiscPrimaryKey",    "MiscID",            N, N, N, N, N},
    {"Miscellaneous",    "NumberOfUsers",     "NumberOfUsers",     N, N, N, N, N},
    {"Miscellaneous",    "PrimaryKey",        "MiscID",            Y, Y, Y, N, N},
    // Owners
    {"Owners",           "ContactID",         "ContactID",         N, N, N, N, N},
    {"Owners",           "OwnerID",           "OwnerID",           N, N, N, N, N},
    {"Owners",           "PrimaryKey",        "OwnerID",           Y, Y, Y, N, N},
    // Payments
    {"Payments",         "ChequeNum",         "ChequeNum",         N, N, N, N, N},
    {"Payments",         "ContactID",         "ContactID",         N, N, N, N, N},
    {"Payments",         "PaymentID",         "PaymentID",         N, N, N, N, N},
    {"Payments",         "PrimaryKey",        "PaymentID",         Y, Y, Y, N, N},
    {"Payments",         "PropertyID",        "PropertyID",        N, N, N, N, N},
    {"Payments",         "TransactionID",     "TransactionID",     N, N, N, N, N},
    // Phones
    {"Phones",           "ContactID",         "ContactID",         N, N, N, N, N},
    {"Phones",           "PhoneID",           "PhoneID",           N, N, N, N, N},
    {"Phones",           "PhoneNum",          "PhoneNum",          N, N, N, N, N},
    {"Phones",           "PhoneTagID",        "PhoneTagID",        N, N, N, N, N},
    {"Phones",           "PrimaryKey",        "PhoneID",           Y, Y, Y, N, N},
    // PhoneTags
    {"PhoneTags",        "PhoneTagID",        "PhoneTagID",        N, N, N, N, N},
    {"PhoneTags",        "PrimaryKey",        "PhoneTagID",        Y, Y, Y, N, N},
    // Preferences
    {"Preferences",      "PrefPrimaryKey",    "PreferenceID",      N, N, N, N, N},
    {"Preferences",      "PrimaryKey",        "PreferenceID",      Y, Y, Y, N, N},
    // Properties
    {"Properties",       "AddressID",         "Street",            N, N, N, N, N},
    {"Properties",       "LastTenancyID",     "LastTenancyID",     N, N, N, N, N},
    {"Properties",       "OthOwnerID",        "OthOwnerID",        N, N, N, N, N},
    {"Properties",       "PrimaryKey",        "PropertyID",        Y, Y, Y, N, N},
    {"Properties",       "PriOwnerID",        "PriOwnerID",        N, N, N, N, N},
    {"Properties",       "PropertyID",        "PropertyID",        N, N, N, N, N},
    {"Properties",       "PropertyTypeID",    "PropertyTypeID",    N, N, N, N, N},
    {"Properties",       "PropManagerID",     "PropManagerID",     N, N, N, N, N},
    {"Properties",       "SecOwnerID",        "SecOwnerID",        N, N, N, N, N},
    {"Properties",       "Street_Num",        "Street_Num",        N, N, N, N, N},
    {"Properties",       "Unit_Num",          "Unit_Num",          N, N, N, N, N},
    // PropertyTypes
    {"PropertyTypes",    "PrimaryKey",        "PropertyTypeID",    Y, Y, Y, N, N},
    {"PropertyTypes",    "PropertyTypeID",    "PropertyTypeID",    N, N, N, N, N},
    // TenantAgreement
    {"TenantAgreement",  "ContractLastPaid",  "ContractLastPaid",  N, N, N, N, N},
    {"TenantAgreement",  "PrimaryKey",        "TenancyID",         Y, Y, Y, N, N},
    {"TenantAgreement",  "PriTenID",          "PriTenID",          N, N, N, N, N},
    {"TenantAgreement",  "SecTenID",          "SecTenID",          N, N, N, N, N},
    {"TenantAgreement",  "TenancyID",         "TenancyID",         N, N, N, N, N},
    {"TenantAgreement",  "UnitID",            "PropertyID",        N, N, N, N, N},
    // Tenants
    {"Tenants",          "ContactID",         "ContactID",         N, N, N, N, N},
    {"Tenants",          "PrimaryKey",        "TenantID",          Y, Y, Y, N, N},
    {"Tenants",          "TenantID",          "TenantID",          N, N, N, N, N},
    {"Tenants",          "UnitID",            "AgreementID",       N, N, N, N, N},
    // Terms
    {"Terms",            "PrimaryKey",        "TermsID",           Y, Y, Y, N, N},
    {"Terms",            "TermsID",           "TermsID",           N, N, N, N, N},
    // TradesPerson
    {"TradesPerson",     "ContactID",         "ContactID",         N, N, N, N, N},
    {"TradesPerson",     "PrimaryKey",        "TradesPersonID",    Y, Y, Y, N, N},
    {"TradesPerson",     "TradesPersonID",    "TradesPersonID",    N, N, N, N, N},
    // Transactions
    {"Transactions",     "AccountID",         "AccountID",         N, N, N, N, N},
    {"Transactions",     "LedgerOwnerID",     "LedgerID",          N, N, N, N, N},
    {"Transactions",     "PrimaryKey",        "TransactionID",     Y, Y, Y, N, N},
    {"Transactions",     "TransactionDate",   "TransactionDate",   N, N, N, N, N},
    {"Transactions",     "TransactionTypeID", "TransactionTypeID", N, N, N, N, N},
    // TransactionType
    {"TransactionType",  "PrimaryKey",        "TransactionTypeID", Y, Y, Y, N, N},
    {"TransactionType",  "TransactionTypeID", "TransactionTypeID", N, N, N, N, N},
    // Units
    {"Units",            "PrimaryKey",        "UnitID",            Y, Y, Y, N, N},
    {"Units",            "PropID",            "PropID",            N, N, N, N, N},
    {"Units",            "UnitID",            "UnitID",            N, N, N, N, N},
    {"Units",            "UnitNum",           "UnitNum",           N, N, N, N, N},
    // Views
    {"Views",            "ID",                "ID",                N, N, N, N, N},
    {"Views",            "PrimaryKey",        "ID",                Y, Y, Y, N, N},
    {"Views",            "PrimCategoryID",    "PrimCategoryID",    N, N, N, N, N},
    {"Views",            "SecCategoryID",     "SecCategoryID",     N, N, N, N, N},
    // WorkOrder
    {"WorkOrder",        "ContactID",         "ContactID",         N, N, N, N, N},
    {"WorkOrder",        "PrimaryKey",        "WorkOrderID",       Y, Y, Y, N, N},
    {"WorkOrder",        "PropertyID",        "PropertyID",        N, N, N, N, N},
    {"WorkOrder",        "PropertyManagerID", "PropertyManagerID", N, N, N, N, N},
    {"WorkOrder",        "TradespersonID",    "TradespersonID",    N, N, N, N, N},
    {"WorkOrder",        "UnitID",            "UnitID",            N, N, N, N, N},
    {"WorkOrder",        "WorkOrderID",       "WorkOrderID",       N, N, N, N, N},
};

// Adding or removing a field row without changing kFieldCount (309) in the header stops the build.
// As a result, workspaceFields().size() and the header's count always agree.
static_assert(std::size(kFields) == kFieldCount);
// This holds the index rows to kIndexCount (138) the same way, so the header's count cannot drift
// from the array.
static_assert(std::size(kIndexes) == kIndexCount);

// Each table's rows, in kCreationOrder: the rows must run through the tables in that order
// without coming back to one, and every table must have at least one row. Rows that break
// this fail the compilation here (a throw is never a constant expression).
template <class Row, std::size_t Count>
consteval std::array<std::span<const Row>, kTableCount> rowsByTable(const Row (&rows)[Count]) {
    // Holds one span per table, in kCreationOrder. Every entry is assigned in the loop before the
    // return, since a table without rows throws first.
    std::array<std::span<const Row>, kTableCount> runs{};
    // This is the position of the first row not yet given to a table. The runs are contiguous, so
    // each table's run starts where the previous one ended.
    std::size_t begin = 0;
    // The loop walks the tables rather than the rows, so a row belongs to a table only by its
    // position. A row placed among another table's rows breaks a run.
    for (std::size_t t = 0; t < kTableCount; ++t) {
        // The run extends while rows name table t exactly. The comparison is case-sensitive, so a
        // row spelled "accounts" fails here even though findTable would accept that spelling from
        // a caller.
        std::size_t end = begin;
        while (end < Count && rows[end].Table == kCreationOrder[t]) ++end;
        // Example: suppose an "Accounts" field row were moved after the ActivityHistory rows. The
        // Accounts run ends early and ActivityHistory still matches. At t = 3 the row at end reads
        // "Accounts", not "ActivityList", so end equals begin and the throw stops compilation.
        // This also makes every table need at least one field and one index; each table has a
        // PrimaryKey index row, so the index array passes.
        if (end == begin) throw "a table has no rows, or the rows are out of creation order";
        // For kFields, the first run is rows 0 to 1 (Account Types, 2 fields), which leaves begin
        // at 2. The next run is rows 2 to 5 (Accounts, 4 fields). For kIndexes, Account Types gets
        // 1 row and Accounts 2. The spans point into the static arrays, so they stay valid for the
        // whole program.
        runs[t] = std::span<const Row>(rows + begin, end - begin);
        // The next table's search starts right after this run, so no row is ever claimed by two
        // tables.
        begin = end;
    }
    // After all 37 runs, every row must have been used. A trailing row naming a table outside
    // kCreationOrder, or a run resumed after a later table, leaves begin below Count. For kFields
    // the walk ends with begin at 309.
    if (begin != Count) throw "a row names no table, or the rows are out of creation order";
    // The function is consteval, so this result exists only during compilation and the checks cost
    // nothing at run time.
    return runs;
}

// Pairs each name in kCreationOrder with its field run and its index run. The function is
// constexpr, so kTables is built during compilation and needs no start-up code.
constexpr std::array<TableSchema, kTableCount> makeTables() {
    // These constexpr locals force both consteval checks to run as constant expressions, one for
    // each row array.
    constexpr auto fields = rowsByTable(kFields);
    constexpr auto indexes = rowsByTable(kIndexes);
    // The default entries (empty name, empty spans) are all replaced by the loop below.
    std::array<TableSchema, kTableCount> tables{};
    // The name comes from kCreationOrder, not from the rows. rowsByTable has already matched the
    // rows of entry i to that exact spelling, so tables[i].Name equals fields[i][0].Table and
    // indexes[i][0].Table.
    for (std::size_t i = 0; i < kTableCount; ++i) tables[i] = TableSchema{kCreationOrder[i], fields[i], indexes[i]};
    return tables;
}
// This is the one table list, fixed during compilation; workspaceTables and findTable both hand
// out views into it.
constexpr std::array<TableSchema, kTableCount> kTables = makeTables();

}  // namespace

// Returns 37 entries in kCreationOrder. Their spans share storage with the flat arrays, so
// tables[0].Fields.data() equals workspaceFields().data().
std::span<const TableSchema> workspaceTables() { return kTables; }

// The per-table spans are consecutive slices of this array in the same order. Walking it therefore
// visits every table's fields in creation order.
std::span<const SchemaField> workspaceFields() { return kFields; }

// The same holds for indexes: the 138 rows run table by table, and each table's Indexes span is
// one slice of this array.
std::span<const SchemaIndex> workspaceIndexes() { return kIndexes; }

// A linear scan over 37 entries. The names in kCreationOrder differ from one another even ignoring
// letter case, so at most one entry can match.
const TableSchema* findTable(std::string_view name) {
    for (const TableSchema& table : kTables) {
        // Letter case is ignored here, so "account types" finds the entry named "Account Types";
        // the pointer refers to that entry in kTables.
        if (vb::ascii::equalsIgnoringCase(table.Name, name)) return &table;
    }
    // This is also the result for "", since no table has an empty name; callers must check for
    // nullptr before use.
    return nullptr;
}

}  // namespace schema
