#pragma once
// The public tag classes of the contacts workspace: the AddressTags and PhoneTags records and
// their collections (interfaces in the type library's member order, class identities).
// Callers include this without linking the library.
//
// Column lists: C(X, name, setter kind, source of the Null error). The Null error is 94
// "Invalid use of Null"; each property's let and get append " (<class>.<name>)".

#include "tessadeck/table_members.hpp"

#define ADDRESSTAGS_COLUMNS(C, X)                                        \
    C(X, AddressTagID, NonNullNumber, "frmFields.AddressTagID")          \
    C(X, AddressTagString, NonNullText, "frmFields.AddressTagString")    \
    C(X, Locked, NonNullText, "frmFields.Locked")

#define PHONETAGS_COLUMNS(C, X)                                          \
    C(X, PhoneTagID, NonNullNumber, "frmFields.PhoneTagID")              \
    C(X, PhoneTagString, NonNullText, "frmFields.PhoneTagString")        \
    C(X, Locked, NonNullText, "frmFields.Locked")

#define CLSADDRESSTAGS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, ADDRESSTAGS_COLUMNS)
COM_INTERFACE(_clsAddressTags, "{5826B714-5324-4555-8BB7-93124002D906}", CLSADDRESSTAGS_MEMBERS)
COM_COCLASS(clsAddressTags, "{6F86113C-5B35-429E-ACFC-CCA1713D09C8}", com::kClassAppObjectPredeclared, _clsAddressTags)

#define CLSADDRESSTAGSCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsAddressTags, roAddressTags, const vb::Variant&, NONE)
COM_INTERFACE(_clsAddressTagsColl, "{02FB0C58-60F7-4674-BEC0-871ABB0B2857}", CLSADDRESSTAGSCOLL_MEMBERS)
COM_COCLASS(clsAddressTagsColl, "{9AD68A22-E6D4-49FE-A0C2-F9E89ACD1507}", com::kClassAppObjectPredeclared,
            _clsAddressTagsColl)

#define CLSPHONETAGS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, PHONETAGS_COLUMNS)
COM_INTERFACE(_clsPhoneTags, "{E7A7BC47-E21A-42F6-BACF-917680B5D5A0}", CLSPHONETAGS_MEMBERS)
COM_COCLASS(clsPhoneTags, "{AF56A5CB-D837-491A-AF26-9D9CC5B2CEEF}", com::kClassAppObjectPredeclared, _clsPhoneTags)

#define CLSPHONETAGSCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsPhoneTags, roPhoneTags, const vb::Variant&, NONE)
COM_INTERFACE(_clsPhoneTagsColl, "{63E19C16-D76F-4140-8456-6758D09ACFB8}", CLSPHONETAGSCOLL_MEMBERS)
COM_COCLASS(clsPhoneTagsColl, "{1E160BFF-39D4-409F-ADBB-5D87F2F7732B}", com::kClassAppObjectPredeclared,
            _clsPhoneTagsColl)
