#pragma once
// The columns of the private workspace tables, in each record's interface order:
// C(X, name, setter kind, source of the Null error). The Null error is 94 "Invalid use of
// Null"; each property's let and get append " (<label class>.<name>)", the label class being
// the record's older name where it has one (clsContact, clsOptions, clsPhone, clsEmail).

#include "tessadeck/workspace_views.hpp"

#define CONTACTS_COLUMNS(C, X)                                      \
    C(X, ClientNotes, NonNullText, "frmFields.Contact")             \
    C(X, ClientType, NonNullText, "frmFields.Contact")              \
    C(X, AccountBSB, NonNullText, "frmFields.Contact")              \
    C(X, AccountNumber, NonNullText, "frmFields.Contact")           \
    C(X, AccountName, NonNullText, "frmFields.Contact")             \
    C(X, Identification, NonNullText, "frmFields.Contact")          \
    C(X, Occupation, NonNullText, "frmFields.Contact")              \
    C(X, Individual, NonNullText, "frmFields.Contact")              \
    C(X, Inactive, NonNullText, "frmFields.Contact")                \
    C(X, Salutation, NonNullText, "frmFields.Contact")              \
    C(X, FirstName, NonNullText, "frmFields.Contact")               \
    C(X, MiddleName, NonNullText, "frmFields.MiddleName")           \
    C(X, LastName, NonNullText, "frmFields.LastName")               \
    C(X, ContactID, NonNullNumber, "frmFields.ContactID")           \
    C(X, CategoryID1, NonNullNumber, "frmFields.CategoryID1")       \
    C(X, CategoryID2, NonNullNumber, "frmFields.CategoryID2")

#define CONTACTOPTS_COLUMNS(C, X)                                   \
    C(X, ViewExpand, NonNullText, "ViewExpand")                     \
    C(X, PhoneTagID, NonNullNumber, "frmFields.Email")              \
    C(X, AddressTagID, NonNullNumber, "frmFields.AddressTagID")     \
    C(X, ContactID, NonNullNumber, "frmFields.ContactID")           \
    C(X, EmailTagID, NonNullNumber, "frmFields.EmailTagID")         \
    C(X, DispAddressID, NonNullNumber, "frmFields.DispAddressID")   \
    C(X, DispPhoneID1, NonNullNumber, "frmFields.DispPhoneID1")     \
    C(X, DispPhoneID2, NonNullNumber, "frmFields.DispPhoneID2")

// ADDRESSES_COLUMNS and PHONES_COLUMNS: in tessadeck/workspace_views.hpp, beside the views
// that add the tag text to them.

#define EMAILS_COLUMNS(C, X)                                        \
    C(X, EmailAddr, NonNullText, "frmFields.Email")                 \
    C(X, EmailID, NonNullNumber, "frmFields.EmailID")               \
    C(X, ContactID, NonNullNumber, "frmFields.ContactID")           \
    C(X, EmailTagID, NonNullNumber, "frmFields.EmailTagID")

#define CATEGORYTAGS_COLUMNS(C, X)                                  \
    C(X, Locked, NonNullText, "frmFields.Locked")                   \
    C(X, CategoryID, NonNullNumber, "frmFields.CategoryID")         \
    C(X, CategoryTagString, NonNullText, "frmFields.CategoryTagString")

#define EMAILTAGS_COLUMNS(C, X)                                     \
    C(X, Locked, NonNullText, "frmFields.Locked")                   \
    C(X, EmailTagID, NonNullNumber, "frmFields.EmailTagID")         \
    C(X, EmailTagString, NonNullText, "frmFields.EmailTagString")
