#pragma once
// The role tables of the owner, tenant and tradesperson kinds on the table frame, private to
// the library: Owners, Tenants and TradesPerson. Each record refuses Null (94) and, in its
// number columns, anything that is not a number (13); Update selects its row by the current
// row key. Each collection holds the rows Refresh loads under ContactID as decimal text (a
// second row of one contact fails Refresh with 457); Owners and Tenants append an added
// record without a key, TradesPerson under its ContactID. Refresh yields once per row.

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/table_members.hpp"
#include "workspace_tables.hpp"

#define OWNERS_COLUMNS(C, X)                                             \
    C(X, ContactID, NonNullNumeric, "frmFields.ContactID")               \
    C(X, OwnerID, NonNullNumeric, "frmFields.OwnerID")                   \
    C(X, PaymentOption, NonNullNumericOrEmpty, "frmFields.PaymentOption")

#define TENANTS_COLUMNS(C, X)                                            \
    C(X, AgreementID, NonNullNumeric, "frmFields.AgreementID")           \
    C(X, ContactID, NonNullNumeric, "frmFields.ContactID")               \
    C(X, TenantID, NonNullNumeric, "frmFields.TenantID")

// TradespersonID stands for the column TradesPersonID.
#define TRADESPERSON_COLUMNS(C, X)                                       \
    C(X, ContactID, NonNullNumeric, "frmFields.ContactID")               \
    C(X, ABN, NonNullText, "frmFields.ABN")                              \
    C(X, PaymentTerms, NonNullText, "frmFields.PaymentTerms")            \
    C(X, PaymentOption, NonNullText, "frmFields.PaymentOption")          \
    C(X, Services, NonNullText, "frmFields.Services")                    \
    C(X, TradespersonID, NonNullNumeric, "frmFields.TradesPersonID", " (clsTradesPerson.TradesPersonID)")

// The role tables are workspace tables like any other, declared with the same macro.
TESSADECK_PRIVATE_TABLE(Owners, OWNERS, "{A432A457-1798-45FE-9143-8B666E632485}",
                        "{44C64132-3627-4411-BA37-532F20B2778D}")

TESSADECK_PRIVATE_TABLE(Tenants, TENANTS, "{17B57713-F637-454E-9DB7-DF9368C96D38}",
                        "{B83E1869-240B-45D0-B959-D94468486634}")

TESSADECK_PRIVATE_TABLE(TradesPerson, TRADESPERSON, "{C1DD96BD-731C-4001-9927-CE5C0FD12FC5}",
                        "{5599FE7C-9BCD-47D1-993C-7B0CCA2135F1}")
