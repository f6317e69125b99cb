#pragma once
// The nine workspace contact tables on the table frame: the interfaces of the private ones
// (created and called only inside the library, not in the type library) and the
// implementation classes of all nine. Their declarations as data are in workspace_tables.cpp.

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/workspace_tags.hpp"
#include "workspace_columns.hpp"

// The private tables' interfaces (Item takes a position or a key and is not the default member).
#define CLSCONTACTS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, CONTACTS_COLUMNS)
COM_INTERFACE(_clsContacts, "{09376A8A-B568-4F41-9872-24019EF2659E}", CLSCONTACTS_MEMBERS)
#define CLSCONTACTSCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsContacts, roContacts, const vb::Variant&, NONE)
COM_INTERFACE(_clsContactsColl, "{03FA8866-F7F2-486A-9DA9-9BB9A656C464}", CLSCONTACTSCOLL_MEMBERS)

#define CLSCONTACTOPTS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, CONTACTOPTS_COLUMNS)
COM_INTERFACE(_clsContactOpts, "{9DE06F38-7FBE-4783-B805-414CEFCAE0C1}", CLSCONTACTOPTS_MEMBERS)
#define CLSCONTACTOPTSCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsContactOpts, roContactOpts, const vb::Variant&, NONE)
COM_INTERFACE(_clsContactOptsColl, "{C8C35FB5-127E-4163-97A2-34F23E9582A5}", CLSCONTACTOPTSCOLL_MEMBERS)

#define CLSADDRESSES_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, ADDRESSES_COLUMNS)
COM_INTERFACE(_clsAddresses, "{654CB77A-B68C-4320-92C8-6D0F3975798D}", CLSADDRESSES_MEMBERS)
#define CLSADDRESSESCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsAddresses, roAddresses, const vb::Variant&, NONE)
COM_INTERFACE(_clsAddressesColl, "{F836B080-EAB8-45A3-A0DF-7B39B1AF00AA}", CLSADDRESSESCOLL_MEMBERS)

#define CLSPHONES_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, PHONES_COLUMNS)
COM_INTERFACE(_clsPhones, "{9B6A2907-37B0-4609-9AE3-EE6232C814C5}", CLSPHONES_MEMBERS)
#define CLSPHONESCOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsPhones, roPhones, const vb::Variant&, NONE)
COM_INTERFACE(_clsPhonesColl, "{AB86B52A-B9F0-450F-84F6-6CE3F3AA798B}", CLSPHONESCOLL_MEMBERS)

#define CLSEMAILS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, EMAILS_COLUMNS)
COM_INTERFACE(_clsEmails, "{57D1B4D1-A1FF-43E4-80CD-65729264C32E}", CLSEMAILS_MEMBERS)
#define CLSEMAILSCOLL_MEMBERS(X) TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsEmails, roEmails, const vb::Variant&, NONE)
COM_INTERFACE(_clsEmailsColl, "{D1F4C135-BE22-4EB7-9902-C2049A4C4081}", CLSEMAILSCOLL_MEMBERS)

#define CLSCATEGORYTAGS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, CATEGORYTAGS_COLUMNS)
COM_INTERFACE(_clsCategoryTags, "{33A24459-E5F2-4955-B79E-9F0E895CB7BD}", CLSCATEGORYTAGS_MEMBERS)
#define CLSCATEGORYTAGSCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsCategoryTags, roCategoryTags, const vb::Variant&, NONE)
COM_INTERFACE(_clsCategoryTagsColl, "{A2E02327-B02A-483E-BBD8-89555FE72258}", CLSCATEGORYTAGSCOLL_MEMBERS)

#define CLSEMAILTAGS_MEMBERS(X) TESSADECK_RECORD_MEMBERS(X, EMAILTAGS_COLUMNS)
COM_INTERFACE(_clsEmailTags, "{C842E849-8510-4ED8-B525-0E843C039344}", CLSEMAILTAGS_MEMBERS)
#define CLSEMAILTAGSCOLL_MEMBERS(X) \
    TESSADECK_COLLECTION_MEMBERS_ITEM(X, _clsEmailTags, roEmailTags, const vb::Variant&, NONE)
COM_INTERFACE(_clsEmailTagsColl, "{A2E435A0-66E4-446C-A444-CCF18F67E799}", CLSEMAILTAGSCOLL_MEMBERS)

namespace tessadeck::workspace {

#define TESSADECK_WORKSPACE_TABLE(Name, COLUMNS, RecordIface, CollIface)                                   \
    struct Name##Col {                                                                                    \
        enum : int { COLUMNS(TESSADECK_COLUMN_INDEX, _) };                                                \
    };                                                                                                    \
    extern const frame::TableDecl k##Name##Decl;                                                          \
    inline const frame::TableDecl& Name##Decl() { return k##Name##Decl; }                                \
    TESSADECK_RECORD_CLASS(Name##Record, RecordIface, COLUMNS, Name##Col, Name##Decl())                   \
    TESSADECK_COLLECTION_CLASS(Name##Collection, CollIface, Name##Record, RecordIface, const vb::Variant&, \
                               Name##Decl())

TESSADECK_WORKSPACE_TABLE(Contacts, CONTACTS_COLUMNS, _clsContacts, _clsContactsColl)
TESSADECK_WORKSPACE_TABLE(ContactOpts, CONTACTOPTS_COLUMNS, _clsContactOpts, _clsContactOptsColl)
TESSADECK_WORKSPACE_TABLE(Addresses, ADDRESSES_COLUMNS, _clsAddresses, _clsAddressesColl)
TESSADECK_WORKSPACE_TABLE(Phones, PHONES_COLUMNS, _clsPhones, _clsPhonesColl)
TESSADECK_WORKSPACE_TABLE(Emails, EMAILS_COLUMNS, _clsEmails, _clsEmailsColl)
TESSADECK_WORKSPACE_TABLE(AddressTags, ADDRESSTAGS_COLUMNS, _clsAddressTags, _clsAddressTagsColl)
TESSADECK_WORKSPACE_TABLE(PhoneTags, PHONETAGS_COLUMNS, _clsPhoneTags, _clsPhoneTagsColl)
TESSADECK_WORKSPACE_TABLE(CategoryTags, CATEGORYTAGS_COLUMNS, _clsCategoryTags, _clsCategoryTagsColl)
TESSADECK_WORKSPACE_TABLE(EmailTags, EMAILTAGS_COLUMNS, _clsEmailTags, _clsEmailTagsColl)

}  // namespace tessadeck::workspace
