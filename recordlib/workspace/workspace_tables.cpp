// The nine workspace contact tables declared on the table frame: every record refuses Null (94),
// every Refresh yields once per row, every Add reads its key back. Each states its own column orders
// for SELECT, INSERT and UPDATE, the exact opening and key texts of its statements, which key value
// selects the row in Update, and its labels (several keep older class names).

#include "workspace_tables.hpp"

namespace tessadeck::workspace {

using frame::CollectionLabels;
using frame::Column;
using frame::KeyValue;
using frame::RowFailure;
using frame::TableDecl;
using frame::UpdateDefault;

namespace {

// ---- Contacts: the current key selects the row; "=" without a blank and ";" at the end.
constexpr Column kContactsColumns[] = {CONTACTS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsContact)};
using CC = ContactsCol;
constexpr int kContactsSelect[] = {CC::ContactID,  CC::FirstName,      CC::MiddleName,  CC::LastName,
                                   CC::Salutation, CC::CategoryID1,    CC::CategoryID2, CC::Inactive,
                                   CC::Individual, CC::Occupation,     CC::Identification, CC::AccountName,
                                   CC::AccountNumber, CC::AccountBSB,  CC::ClientType,  CC::ClientNotes};
constexpr int kContactsInsert[] = {CC::FirstName,  CC::MiddleName,     CC::LastName,    CC::Salutation,
                                   CC::CategoryID1, CC::CategoryID2,   CC::Inactive,    CC::Individual,
                                   CC::Occupation, CC::Identification, CC::AccountName, CC::AccountNumber,
                                   CC::AccountBSB, CC::ClientType,     CC::ClientNotes};
constexpr int kContactsZeroDefaults[] = {CC::CategoryID1, CC::CategoryID2};
constexpr int kContactsUpdate[] = {CC::FirstName,   CC::MiddleName,    CC::LastName,    CC::CategoryID1,
                                   CC::CategoryID2, CC::Salutation,    CC::Inactive,    CC::Individual,
                                   CC::Occupation,  CC::Identification, CC::AccountName, CC::AccountNumber,
                                   CC::AccountBSB,  CC::ClientType,    CC::ClientNotes};

// ---- ContactOpts: the caller gives the key; the loaded key selects the row.
constexpr Column kContactOptsColumns[] = {CONTACTOPTS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsOptions)};
using OC = ContactOptsCol;
constexpr int kContactOptsSelect[] = {OC::AddressTagID, OC::PhoneTagID,   OC::EmailTagID, OC::DispAddressID,
                                      OC::DispPhoneID1, OC::DispPhoneID2, OC::ViewExpand, OC::ContactID};
constexpr int kContactOptsUpdate[] = {OC::AddressTagID,  OC::ViewExpand,   OC::PhoneTagID,  OC::EmailTagID,
                                      OC::DispAddressID, OC::DispPhoneID1, OC::DispPhoneID2};
constexpr int kContactOptsZeroDefaults[] = {OC::AddressTagID,  OC::PhoneTagID,   OC::EmailTagID,  OC::DispAddressID,
                                            OC::DispPhoneID1,  OC::DispPhoneID2, OC::ContactID};

// ---- Addresses: the current key selects the row; a failing step of a row is skipped.
constexpr Column kAddressesColumns[] = {ADDRESSES_COLUMNS(TESSADECK_CHECKED_COLUMN, clsAddresses)};
using AC = AddressesCol;
constexpr int kAddressesSelect[] = {AC::AddressID, AC::Street,  AC::City,      AC::Country,
                                    AC::Zip,       AC::Mailing, AC::ContactID, AC::AddressTagID};
constexpr int kAddressesInsert[] = {AC::Street,  AC::City,      AC::Country,     AC::Zip,
                                    AC::Mailing, AC::ContactID, AC::AddressTagID};
constexpr int kAddressesUpdate[] = {AC::Street,  AC::City,      AC::Zip,         AC::Mailing,
                                    AC::Country, AC::ContactID, AC::AddressTagID};
constexpr int kAddressesZeroDefaults[] = {AC::ContactID, AC::AddressTagID};

// ---- Phones and Emails: the loaded key selects the row.
constexpr Column kPhonesColumns[] = {PHONES_COLUMNS(TESSADECK_CHECKED_COLUMN, clsPhone)};
constexpr int kPhonesSelect[] = {PhonesCol::PhoneID, PhonesCol::PhoneNum, PhonesCol::ContactID, PhonesCol::PhoneTagID};
constexpr int kPhonesWritten[] = {PhonesCol::PhoneNum, PhonesCol::ContactID, PhonesCol::PhoneTagID};
constexpr int kPhonesZeroDefaults[] = {PhonesCol::ContactID, PhonesCol::PhoneTagID};
constexpr Column kEmailsColumns[] = {EMAILS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsEmail)};
constexpr int kEmailsSelect[] = {EmailsCol::EmailID, EmailsCol::EmailAddr, EmailsCol::ContactID, EmailsCol::EmailTagID};
constexpr int kEmailsWritten[] = {EmailsCol::EmailAddr, EmailsCol::ContactID, EmailsCol::EmailTagID};
constexpr int kEmailsZeroDefaults[] = {EmailsCol::ContactID, EmailsCol::EmailTagID};

// ---- The four tag tables: the SET list hangs on the current identifier alone, the tag text
// is written even when empty and Locked as "NO" when empty; the loaded key selects the row.
constexpr Column kAddressTagsColumns[] = {ADDRESSTAGS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsAddressTags)};
constexpr int kAddressTagsSelect[] = {AddressTagsCol::AddressTagID, AddressTagsCol::AddressTagString,
                                      AddressTagsCol::Locked};
constexpr int kAddressTagsWritten[] = {AddressTagsCol::AddressTagString, AddressTagsCol::Locked};
constexpr UpdateDefault kAddressTagsDefaults[] = {{AddressTagsCol::Locked, "NO"}};

constexpr Column kPhoneTagsColumns[] = {PHONETAGS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsPhoneTags)};
constexpr int kPhoneTagsSelect[] = {PhoneTagsCol::PhoneTagID, PhoneTagsCol::PhoneTagString, PhoneTagsCol::Locked};
constexpr int kPhoneTagsWritten[] = {PhoneTagsCol::PhoneTagString, PhoneTagsCol::Locked};
constexpr UpdateDefault kPhoneTagsDefaults[] = {{PhoneTagsCol::Locked, "NO"}};

constexpr Column kCategoryTagsColumns[] = {CATEGORYTAGS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsCategoryTags)};
constexpr int kCategoryTagsSelect[] = {CategoryTagsCol::CategoryID, CategoryTagsCol::CategoryTagString,
                                       CategoryTagsCol::Locked};
constexpr int kCategoryTagsWritten[] = {CategoryTagsCol::CategoryTagString, CategoryTagsCol::Locked};
constexpr UpdateDefault kCategoryTagsDefaults[] = {{CategoryTagsCol::Locked, "NO"}};

constexpr Column kEmailTagsColumns[] = {EMAILTAGS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsEmailTags)};
constexpr int kEmailTagsSelect[] = {EmailTagsCol::EmailTagID, EmailTagsCol::EmailTagString, EmailTagsCol::Locked};
constexpr int kEmailTagsWritten[] = {EmailTagsCol::EmailTagString, EmailTagsCol::Locked};
constexpr UpdateDefault kEmailTagsDefaults[] = {{EmailTagsCol::Locked, "NO"}};

// Statements that changed a tag table, since the library was loaded.
uint64_t tagWrites = 0;
void countTagWrite() { ++tagWrites; }

}  // namespace

uint64_t tagTableWrites() { return tagWrites; }

constexpr TableDecl kContactsDecl{
    .table = "Contacts",
    .columns = kContactsColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = CC::ContactID,
    .updateKeyValue = KeyValue::Current,
    .updateLabel = " (clsContact.Update)",
    .updateKeyPiece = "AND ContactID =",
    .updateEnding = ";",
    .collectionKey = CC::ContactID,
    .labels = TESSADECK_COLLECTION_LABELS(clsContactsColl, clsContacts),
    .selectOrder = kContactsSelect,
    .insertOrder = kContactsInsert,
    .updateOrder = kContactsUpdate,
    .selectList = "ContactID, FirstName, MiddleName, LastName, Salutation, CategoryID1, CategoryID2, "
                  "Inactive, Individual, Occupation, Identification, AccountName, AccountNumber, AccountBSB, "
                  "ClientType, ClientNotes ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::EndRefresh,
    .insertOpening = "INSERT INTO Contacts (  ",
    .valuesOpening = "VALUES(  ",
    .readBackKey = "SELECT MAX(ContactID) FROM Contacts",
    .zeroDefaults = kContactsZeroDefaults,
};

constexpr TableDecl kContactOptsDecl{
    .table = "ContactOpts",
    .columns = kContactOptsColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = OC::ContactID,
    .updateKeyValue = KeyValue::Loaded,
    .updateLabel = " (clsOptions.Update)",
    .collectionKey = OC::ContactID,
    .labels = CollectionLabels{" (clsOptionsColl.RefreshFilter)", " (clsOptionsColl.SortOrder)",
                               " (clsOptionsColl.Count)", " (clsOptionsColl.Item)", " (clsContactOptsColl.Add)",
                               " (clsContactOptsColl.Refresh)", " (clsContactOpts.Delete)"},
    .selectOrder = kContactOptsSelect,
    .insertOrder = kContactOptsSelect,  // the key, given by the caller, is written last
    .updateOrder = kContactOptsUpdate,
    .selectList = "AddressTagID, PhoneTagID, EmailTagID, DispAddressID, DispPhoneID1, DispPhoneID2, ViewExpand, "
                  "ContactID ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::EndRefresh,
    .readBackKey = "SELECT ContactID FROM ContactOpts WHERE ContactID = ",
    .readBackAppendsKey = true,
    .zeroDefaults = kContactOptsZeroDefaults,
};

// Refresh carries no label of its own: its errors pass unchanged.
constexpr TableDecl kAddressesDecl{
    .table = "Addresses",
    .columns = kAddressesColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = AC::AddressID,
    .updateKeyValue = KeyValue::Current,
    .updateLabel = " (clsAddresses.Update)",
    .collectionKey = AC::AddressID,
    .labels = CollectionLabels{" (clsAddressesColl.RefreshFilter)", " (clsAddressesColl.SortOrder)",
                               " (clsAddressesColl.Count)", " (clsAddressesColl.Item)",
                               " (clsAddressesColl.Add)", "", " (clsAddresses.Delete)"},
    .selectOrder = kAddressesSelect,
    .insertOrder = kAddressesInsert,
    .updateOrder = kAddressesUpdate,
    .selectList = "AddressID, Street, City, Country, Zip, Mailing, ContactID, AddressTagID ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::SkipStep,
    .readBackKey = "SELECT MAX(AddressID) FROM Addresses",
    .zeroDefaults = kAddressesZeroDefaults,
};

// A table of rows held under their own key (k<Name>Written being both what Add and what Update
// write): the loaded key selects the row, Add reads the key back as its maximum. TAIL adds
// designated members after the read-back key (the zero defaults, the count of writes), `...`
// between the update label and the collection key.
#define TESSADECK_KEYED_ROWS_DECL(Name, LabelClass, KeyColumn, SelectList, TAIL, ...)                \
    constexpr TableDecl k##Name##Decl{                                                               \
        .table = #Name,                                                                              \
        .columns = k##Name##Columns,                                                                 \
        .connect = &openWorkspaceConnection,                                                         \
        .updateKey = Name##Col::KeyColumn,                                                           \
        .updateKeyValue = KeyValue::Loaded,                                                          \
        .updateLabel = " (" #LabelClass ".Update)",                                                  \
        __VA_ARGS__                                                                                  \
        .collectionKey = Name##Col::KeyColumn,                                                       \
        .labels = TESSADECK_COLLECTION_LABELS(cls##Name##Coll, cls##Name),                           \
        .selectOrder = k##Name##Select,                                                              \
        .insertOrder = k##Name##Written,                                                             \
        .updateOrder = k##Name##Written,                                                             \
        .selectList = SelectList,                                                                    \
        .yieldPerRow = true,                                                                         \
        .rowFailure = RowFailure::EndRefresh,                                                        \
        .readBackKey = "SELECT MAX(" #KeyColumn ") FROM " #Name,                                     \
        TAIL                                                                                         \
    };

#define TESSADECK_ZERO_DEFAULTS(Name) .zeroDefaults = k##Name##ZeroDefaults,
TESSADECK_KEYED_ROWS_DECL(Phones, clsPhone, PhoneID, "PhoneID, PhoneNum, ContactID, PhoneTagID ",
                          TESSADECK_ZERO_DEFAULTS(Phones))
TESSADECK_KEYED_ROWS_DECL(Emails, clsEmail, EmailID, "EmailID, EmailAddr, ContactID, EmailTagID ",
                          TESSADECK_ZERO_DEFAULTS(Emails))

// One tag table: the tag family differs only in its names; its writes are counted.
#define TESSADECK_TAG_DECL(Name, KeyColumn, SelectList)                                  \
    TESSADECK_KEYED_ROWS_DECL(Name, cls##Name, KeyColumn, SelectList, .written = &countTagWrite, \
                              .updateGate = Name##Col::KeyColumn,                        \
                              .updateDefaults = k##Name##Defaults, )

TESSADECK_TAG_DECL(AddressTags, AddressTagID, "AddressTagID, AddressTagString, Locked ")
TESSADECK_TAG_DECL(PhoneTags, PhoneTagID, "PhoneTagID, PhoneTagString, Locked ")
TESSADECK_TAG_DECL(CategoryTags, CategoryID, "CategoryID, CategoryTagString, Locked ")
TESSADECK_TAG_DECL(EmailTags, EmailTagID, "EmailTagID, EmailTagString, Locked ")

}  // namespace tessadeck::workspace
