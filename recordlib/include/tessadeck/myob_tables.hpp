#pragma once
// The public record and collection classes of the company-file tables Cards, Address and
// DataFileInformation: their interfaces (member order as the type library declares it) and
// class identities. Callers include this without linking the library.

#include "tessadeck/myob_columns.hpp"
#include "tessadeck/table_members.hpp"

#define CLSCARDS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, CARDS_COLUMNS)
#define CLSCARDSCOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS(X, _clsCards, roCards, int32_t)
TESSADECK_PUBLIC_CLASSES(Cards, CARDS,
                         "{EDCD4651-A28F-4C5D-B037-4251CFDEF83D}", "{03B1A1D6-67DD-4CE7-A5C4-B8AF2526235F}",
                         "{B2B4B789-630F-40E1-911F-C433C3E05683}", "{1CE893DD-8F18-445C-9555-57F91712F6F8}")

#define CLSADDRESS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, ADDRESS_COLUMNS)
#define CLSADDRESSCOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS(X, _clsAddress, roAddress, int32_t)
TESSADECK_PUBLIC_CLASSES(Address, ADDRESS,
                         "{CFAB5CB9-278F-448A-ACA4-2B28F198D4FB}", "{C909D378-610F-4D5C-B144-A9DC562F2659}",
                         "{ADF0AD28-05BA-4C1C-BF01-630149DB52CA}", "{6FCEEE4E-C8ED-43B0-883C-E16B8803F0EB}")

#define CLSDATAFILEINFORMATION_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, DATAFILEINFORMATION_COLUMNS)
#define CLSDATAFILEINFORMATIONCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS(X, _clsDataFileInformation, roDataFileInformation, int32_t)
TESSADECK_PUBLIC_CLASSES(DataFileInformation, DATAFILEINFORMATION,
                         "{8EB170B9-E6C0-4196-99F5-6B93C15B2410}", "{930E16D5-AFAC-4D53-A77D-E22DC1345E7C}",
                         "{9AC0C781-155B-40E7-AA17-5D3B13E463D4}", "{B0723509-6D05-4F13-9BDE-D8506DEB7801}")
