#pragma once
// The public tag classes of the contacts workspace: the AddressTags and PhoneTags records and their
// collections (interfaces in the type library's member order, class identities); callers include
// this without linking the library. Column lists: C(X, name, setter kind, source of the Null error);
// the Null error is 94 "Invalid use of Null", each property's let and get appending " (<class>.<name>)".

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
#define CLSADDRESSTAGSCOLL_MEMBERS(X) TESSADECK_WORKSPACE_COLLECTION_MEMBERS(X, AddressTags)
TESSADECK_PUBLIC_CLASSES(AddressTags, ADDRESSTAGS,
                         "{5826B714-5324-4555-8BB7-93124002D906}", "{6F86113C-5B35-429E-ACFC-CCA1713D09C8}",
                         "{02FB0C58-60F7-4674-BEC0-871ABB0B2857}", "{9AD68A22-E6D4-49FE-A0C2-F9E89ACD1507}")

#define CLSPHONETAGS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, PHONETAGS_COLUMNS)
#define CLSPHONETAGSCOLL_MEMBERS(X) TESSADECK_WORKSPACE_COLLECTION_MEMBERS(X, PhoneTags)
TESSADECK_PUBLIC_CLASSES(PhoneTags, PHONETAGS,
                         "{E7A7BC47-E21A-42F6-BACF-917680B5D5A0}", "{AF56A5CB-D837-491A-AF26-9D9CC5B2CEEF}",
                         "{63E19C16-D76F-4140-8456-6758D09ACFB8}", "{1E160BFF-39D4-409F-ADBB-5D87F2F7732B}")
