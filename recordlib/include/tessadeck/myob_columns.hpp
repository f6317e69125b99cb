/*
 * Lists the columns of three company-file tables as X-macros. Each entry C(X, name, kind) is
 * handed to a caller-supplied macro C with X passed on, so one list drives several expansions.
 * Through TESSADECK_RECORD_MEMBERS each entry becomes a let and then a get, placed after the
 * loading flag and before Update, so the order of entries here is the order of the interface
 * slots. Every list ends with ChangeControl.
 */
#pragma once
// The columns of the company-file tables, in interface order: C(X, name, setter kind).
// Setter kinds: Text (Null becomes ""), Numeric (Null becomes ""; else the numeric test, 13),
// Integer (as Numeric, then the range test, 6), Date (anything, Null kept).

#define CARDS_COLUMNS(C, X)              \
    C(X, CardRecordID, Numeric)          \
    C(X, CardIdentification, Text)       \
    C(X, CardTypeID, Text)               \
    C(X, Name, Text)                     \
    C(X, LastName, Text)                 \
    C(X, FirstName, Text)                \
    C(X, IsIndividual, Text)             \
    C(X, IsInactive, Text)               \
    C(X, CurrencyID, Numeric)            \
    C(X, Notes, Text)                    \
    C(X, Identifiers, Text)              \
    C(X, IdentifierID, Text)             \
    C(X, CustomList1ID, Numeric)         \
    C(X, CustomList2ID, Numeric)         \
    C(X, CustomList3ID, Numeric)         \
    C(X, CustomField1, Text)             \
    C(X, CustomField2, Text)             \
    C(X, CustomField3, Text)             \
    C(X, ChangeControl, Text)

// Address has 21 columns, so its record interface holds the 2 loading-flag members, 42 accessors
// and Update, 45 in all. Inserting a column here moves every later accessor pair down two slots,
// which breaks callers built against the earlier layout. AddressID, CardRecordID and Location are
// its only Numeric columns.
#define ADDRESS_COLUMNS(C, X)            \
    C(X, AddressID, Numeric)             \
    C(X, CardRecordID, Numeric)          \
    C(X, Location, Numeric)              \
    C(X, Street, Text)                   \
    C(X, City, Text)                     \
    C(X, State, Text)                    \
    C(X, Postcode, Text)                 \
    C(X, Country, Text)                  \
    C(X, Phone1, Text)                   \
    C(X, Phone2, Text)                   \
    C(X, Phone3, Text)                   \
    C(X, Fax, Text)                      \
    C(X, Email, Text)                    \
    C(X, WWW, Text)                      \
    C(X, Salutation, Text)               \
    C(X, ContactName, Text)              \
    C(X, StreetLine1, Text)              \
    C(X, StreetLine2, Text)              \
    C(X, StreetLine3, Text)              \
    C(X, StreetLine4, Text)              \
    C(X, ChangeControl, Text)

// This is the only list with Integer and Date columns. A Null PeriodsPerYear becomes "" like any
// Numeric value, while a non-Null one must also pass the range test. A Null ConversionDate is kept
// as Null, and the Date kind takes any other value untested.
#define DATAFILEINFORMATION_COLUMNS(C, X)     \
    C(X, CompanyName, Text)                   \
    C(X, Address, Text)                       \
    C(X, Phone, Text)                         \
    C(X, ABN, Text)                           \
    C(X, ABNBranch, Text)                     \
    C(X, ACN, Text)                           \
    C(X, SalesTaxNumber, Text)                \
    C(X, PayeeNumber, Text)                   \
    C(X, CurrentFinancialYear, Integer)       \
    C(X, LastMonthInFinancialYear, Integer)   \
    C(X, ConversionDate, Date)                \
    C(X, PeriodsPerYear, Integer)             \
    C(X, BankCode, Text)                      \
    C(X, BankID, Text)                        \
    C(X, BSBCode, Text)                       \
    C(X, BankAccountNumber, Text)             \
    C(X, BankAccountName, Text)               \
    C(X, IsSelfBalancing, Text)               \
    C(X, LastPurgeDate, Date)                 \
    C(X, LastBackupDate, Date)                \
    C(X, DatabaseVersion, Text)               \
    C(X, DataFileCountry, Text)               \
    C(X, DriverBuildNumber, Numeric)          \
    C(X, ChangeControl, Text)
