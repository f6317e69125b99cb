#pragma once
// The public tag-resolved views: an address or a phone of a contact together with the text of its
// tag, and their collections; callers include this without linking the library. Column lists:
// C(X, name, setter kind, source of the Null error[, label]); the Null error is 94 "Invalid use of
// Null", a property's let and get appending its label, by default " (<table record class>.<name>)"
// (clsAddresses, clsPhone).

#include "tessadeck/table_members.hpp"

// The Addresses and Phones tables' columns, and the views' columns: the same, then the tag text.
#define ADDRESSES_COLUMNS(C, X)                                     \
    C(X, AddressID, NonNullNumber, "frmFields.AddressID")           \
    C(X, Street, NonNullText, "frmFields.Address")                  \
    C(X, Mailing, NonNullText, "frmFields.Address")                 \
    C(X, City, NonNullText, "frmFields.City")                       \
    C(X, Zip, NonNullText, "frmFields.Zip")                         \
    C(X, Country, NonNullText, "frmFields.Country")                 \
    C(X, ContactID, NonNullNumber, "frmFields.ContactID")           \
    C(X, AddressTagID, NonNullNumber, "frmFields.AddressTagID")

#define PHONES_COLUMNS(C, X)                                        \
    C(X, PhoneNum, NonNullText, "frmFields.Phone")                  \
    C(X, PhoneID, NonNullNumber, "frmFields.PhoneID")               \
    C(X, ContactID, NonNullNumber, "frmFields.ContactID")           \
    C(X, PhoneTagID, NonNullNumber, "frmFields.PhoneTagID")

#define CADDRESS_COLUMNS(C, X) \
    ADDRESSES_COLUMNS(C, X)    \
    C(X, AddressTag, NonNullText, "frmFields.AddressTag")

#define CPHONE_COLUMNS(C, X) \
    PHONES_COLUMNS(C, X)     \
    C(X, PhoneTag, NonNullText, "frmFields.PhoneTagID", " (clsPhone.PhoneTagID)")

// A view item has no loading flag: its accessors, then Update.
#define TESSADECK_VIEW_MEMBERS(X, COLUMNS)  \
    COLUMNS(TESSADECK_COLUMN_ACCESSORS, X)  \
    X(METHOD, Update, bool, NONE)

#define CLSCADDRESS_MEMBERS(X) TESSADECK_VIEW_MEMBERS(X, CADDRESS_COLUMNS)
#define CLSCADDRESSCOLL_MEMBERS(X) TESSADECK_WORKSPACE_COLLECTION_MEMBERS(X, CAddress)
TESSADECK_PUBLIC_CLASSES(CAddress, CADDRESS,
                         "{C9519D92-1789-43A7-B303-029A90941A98}", "{041D9D7F-C72D-4C9E-82CE-E36934FB4FF1}",
                         "{369A11F6-5A89-4F81-9616-23D5BD78CAE3}", "{37E22F0D-49D8-4550-BF9D-46196BF3AC84}")

#define CLSCPHONE_MEMBERS(X) TESSADECK_VIEW_MEMBERS(X, CPHONE_COLUMNS)
#define CLSCPHONECOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsCPhone, roCPhones, const vb::Variant&, NONE)
TESSADECK_PUBLIC_CLASSES(CPhone, CPHONE,
                         "{DE79A95C-7669-462E-A474-B56FADBEE553}", "{8ABF925B-6794-426F-B4ED-11E3192877FE}",
                         "{3CD80F40-7550-4FDD-B567-39F5AAC5DA23}", "{26B15242-5007-4CDB-9F77-ED7692EA870C}")
