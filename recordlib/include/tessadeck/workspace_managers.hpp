#pragma once
// The public manager records (the workspace table Managers) and the company-information record (the
// one row of CompanyInfo). Callers include this without linking the library. A manager's Password
// never holds the clear text: assigning a password stores its salted, iterated one-way hash at once,
// and a record read from the workspace holds the stored hash.

#include "tessadeck/table_members.hpp"

// Manager columns in interface order: C(X, name, setter kind, check source). Only Other refuses
// Null; the others store any value.
#define MANAGERS_COLUMNS(C, X)                          \
    C(X, AccessLevel, Unchecked, "frmFields.AccessLevel") \
    C(X, Password, Unchecked, "frmFields.Password")     \
    C(X, Username, Unchecked, "frmFields.Username")     \
    C(X, ContactID, UncheckedSkipNull, "frmFields.ContactID") \
    C(X, ManagerID, UncheckedNumber, "frmFields.ManagerID") \
    C(X, Other, NonNullText, "frmFields.Other")

#define CLSLYRMANAGER_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, MANAGERS_COLUMNS)
#define CLSLYRMANAGERCOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS(X, _clsLyrManager, roManagers, const vb::Variant&)
TESSADECK_PUBLIC_CLASSES(LyrManager, LYRMANAGER,
                         "{D0BAE37C-92D4-4A0F-8308-DB9238AFBD3F}", "{EF26CCE7-6A96-4077-898D-0F32215F47D2}",
                         "{0A0C79C8-907C-4189-A05C-E9C70818697D}", "{06159673-DE01-4EBA-9A61-D31F96139779}")

// Company-information properties in interface order, each a String: its let, then its get.
#define TESSADECK_COMPANYINFO_ACCESSORS(X, name)                 \
    X(LET, name, void, NONE, (const std::string&, vData))        \
    X(GET, name, std::string, NONE)
#define CLSCOMPANYINFO_MEMBERS(X)                                          \
    TESSADECK_COMPANYINFO_ACCESSORS(X, Preferences)                        \
    TESSADECK_COMPANYINFO_ACCESSORS(X, NumberofUsers)                      \
    TESSADECK_COMPANYINFO_ACCESSORS(X, DatabaseVersion)                    \
    TESSADECK_COMPANYINFO_ACCESSORS(X, LastOpened)                         \
    TESSADECK_COMPANYINFO_ACCESSORS(X, LastArchived)                       \
    TESSADECK_COMPANYINFO_ACCESSORS(X, LastBatchRun)                       \
    TESSADECK_COMPANYINFO_ACCESSORS(X, Logo)                               \
    TESSADECK_COMPANYINFO_ACCESSORS(X, ACN)                                \
    TESSADECK_COMPANYINFO_ACCESSORS(X, ABN)                                \
    TESSADECK_COMPANYINFO_ACCESSORS(X, Phone)                              \
    TESSADECK_COMPANYINFO_ACCESSORS(X, Zip)                                \
    TESSADECK_COMPANYINFO_ACCESSORS(X, State)                              \
    TESSADECK_COMPANYINFO_ACCESSORS(X, City)                               \
    TESSADECK_COMPANYINFO_ACCESSORS(X, Address)                            \
    TESSADECK_COMPANYINFO_ACCESSORS(X, CompanyName)                        \
    X(METHOD, UpdateCompanyDetails, bool, NONE)
COM_INTERFACE(_clsCompanyInfo, "{E68CC2BB-C442-45C2-9215-C52A033A5565}", CLSCOMPANYINFO_MEMBERS)
COM_COCLASS(clsCompanyInfo, "{EFF9FF5D-B744-4DCC-ADC8-42AE53FCBF40}", com::kClassAppObjectPredeclared, _clsCompanyInfo)
