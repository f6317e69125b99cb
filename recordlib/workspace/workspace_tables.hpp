#pragma once
// The nine workspace contact tables on the table frame: the interfaces of the private ones
// (created and called only inside the library, not in the type library) and the
// implementation classes of all nine. Their declarations as data are in workspace_tables.cpp.

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/workspace_tags.hpp"
#include "workspace_columns.hpp"

// The implementation classes of the workspace table `Name` (in tessadeck::workspace), whose
// column list is <TABLE>_COLUMNS and whose interfaces are _cls<Name> and _cls<Name>Coll.
#define TESSADECK_WORKSPACE_TABLE(Name, TABLE)                                                    \
    struct Name##Col {                                                                            \
        enum : int { TABLE##_COLUMNS(TESSADECK_COLUMN_INDEX, _) };                                \
    };                                                                                            \
    extern const frame::TableDecl k##Name##Decl;                                                  \
    inline const frame::TableDecl& Name##Decl() { return k##Name##Decl; }                         \
    TESSADECK_RECORD_CLASS(Name##Record, _cls##Name, TABLE##_COLUMNS, Name##Col, Name##Decl())    \
    TESSADECK_COLLECTION_CLASS(Name##Collection, _cls##Name##Coll, Name##Record, _cls##Name,      \
                               const vb::Variant&, Name##Decl())

// A private table: its two interfaces (TESSADECK_TABLE_INTERFACES) and its implementation classes.
#define TESSADECK_PRIVATE_TABLE(Name, TABLE, recordIid, collectionIid) \
    TESSADECK_TABLE_INTERFACES(Name, TABLE, recordIid, collectionIid)  \
    namespace tessadeck::workspace {                                   \
    TESSADECK_WORKSPACE_TABLE(Name, TABLE)                             \
    }

// The private tables' interfaces: Item takes a position or a key and is not the default member.
TESSADECK_PRIVATE_TABLE(Contacts, CONTACTS, "{09376A8A-B568-4F41-9872-24019EF2659E}",
                        "{03FA8866-F7F2-486A-9DA9-9BB9A656C464}")

TESSADECK_PRIVATE_TABLE(ContactOpts, CONTACTOPTS, "{9DE06F38-7FBE-4783-B805-414CEFCAE0C1}",
                        "{C8C35FB5-127E-4163-97A2-34F23E9582A5}")

TESSADECK_PRIVATE_TABLE(Addresses, ADDRESSES, "{654CB77A-B68C-4320-92C8-6D0F3975798D}",
                        "{F836B080-EAB8-45A3-A0DF-7B39B1AF00AA}")

TESSADECK_PRIVATE_TABLE(Phones, PHONES, "{9B6A2907-37B0-4609-9AE3-EE6232C814C5}",
                        "{AB86B52A-B9F0-450F-84F6-6CE3F3AA798B}")

TESSADECK_PRIVATE_TABLE(Emails, EMAILS, "{57D1B4D1-A1FF-43E4-80CD-65729264C32E}",
                        "{D1F4C135-BE22-4EB7-9902-C2049A4C4081}")

TESSADECK_PRIVATE_TABLE(CategoryTags, CATEGORYTAGS, "{33A24459-E5F2-4955-B79E-9F0E895CB7BD}",
                        "{A2E02327-B02A-483E-BBD8-89555FE72258}")

TESSADECK_PRIVATE_TABLE(EmailTags, EMAILTAGS, "{C842E849-8510-4ED8-B525-0E843C039344}",
                        "{A2E435A0-66E4-446C-A444-CCF18F67E799}")

namespace tessadeck::workspace {

TESSADECK_WORKSPACE_TABLE(AddressTags, ADDRESSTAGS)
TESSADECK_WORKSPACE_TABLE(PhoneTags, PHONETAGS)

// The statements the library has run that changed a tag table (an Add, an Update, a Remove),
// since it was loaded: what is kept of the tags between reads is good while this stays the same.
uint64_t tagTableWrites();

}  // namespace tessadeck::workspace
