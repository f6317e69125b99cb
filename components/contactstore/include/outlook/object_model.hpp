#pragma once
// The contact store's automation interface: the part of the Outlook object model the program
// uses, over the vCard address book of contactstore_core. The server is libcontactstore.so;
// callers create "Outlook.Application" by ProgID once it is registered, never link it, and
// reach everything below through late binding by name (com::get/let/call, com/create.hpp).
//
//   Application.GetNamespace("MAPI") -> NameSpace (any other name raises 5)
//   NameSpace.GetDefaultFolder(10) -> the contacts folder, named "Contacts"; other numbers raise 5
//   MAPIFolder.Name / .Items / .Folders
//   MAPIFolder.Flush -> every save into the folder's address book (it and its sub-folders) made
//       durable and put in place; raises 75 when it cannot be. Saves are batched: a caller that
//       reports success calls this first
//   MAPIFolder.SkippedFiles -> the files of the folder's address book the store met and left
//       untouched because it cannot use them (not a vCard, a link, a FIFO or device, too large),
//       one line each, "<path>: <reason>", each file once; "" when there are none
//   MAPIFolder.Notices -> what else the store has to tell of the folder's address book, one
//       sentence a line, each once (saves not stored, what its file system cannot tell, its lock)
//   Folders(name) = Folders.Item(name or position) -> a sub-folder; a missing one raises the
//       store's "folder not found"
//   Folders.Add(name[, 10]), Folders.Count, For Each over Folders
//   Items.Add([2]) -> a new contact item of that folder, not in it until saved; other item types
//       raise 5
//   Items.Find("[User3] = ""value""") -> the first stored match, or Nothing
//   Items.FindNext() -> the next match of that Items' last Find, in the same order; Nothing after
//       the last, and without a Find before
//   Items.PassOverSaved -> get/let, False at first: while True, Find and FindNext pass over the
//       items saved through this Items (added, found or listed by it)
//   Items.Count, Items.Item(position), For Each over Items
//   ContactItem.<property> get/let by name, .Save
//   ContactItem.EntryID -> read-only: the item's identity in its folder (its file name), "" until
//       saved
//
// A contact item's properties are those of the store's property table (FullName, User1 .. User4, the address and
// telephone properties, Body ...), named without regard to letter case. A property never set reads ""
// (SelectedMailingAddress reads the number 0); an unknown name raises 438. They are members of the item's type
// description only: the interface's own vtable, after IDispatch's entries, holds Save and EntryID alone.
//
// Errors the store raises (file access 75, bad argument 5, folder not found, folder exists 58, not a number 13, address
// book in use by another transfer 70, read the address book again) pass to the caller unchanged as vb::Error; a file
// the system cannot read raises 75 naming it, from whatever needed it. GetDefaultFolder takes the address book's
// transfer lock, held while any object of that address book is in use.

#include <cstdint>
#include <string>

#include "com/declare.hpp"

namespace outlook {
inline constexpr const char* kApplicationProgId = "Outlook.Application";
inline constexpr const char* kNamespaceType = "MAPI";
inline constexpr int32_t olFolderContacts = 10;
inline constexpr int32_t olContactItem = 2;

struct _ContactItem;
struct _Items;
struct _Folders;
struct _MAPIFolder;
struct _NameSpace;

#define OUTLOOK_CONTACTITEM_MEMBERS(X) \
    X(METHOD, Save, void, NONE)        \
    X(GET, EntryID, std::string, NONE)

#define OUTLOOK_ITEMS_MEMBERS(X)                                                      \
    X(METHOD, Add, com::ComPtr<_ContactItem>, NONE, (vb::Variant, Type))              \
    X(METHOD, Find, com::ComPtr<_ContactItem>, NONE, (const std::string&, Filter))    \
    X(METHOD, FindNext, com::ComPtr<_ContactItem>, NONE)                              \
    X(GET, PassOverSaved, bool, NONE)                                                 \
    X(LET, PassOverSaved, void, NONE, (bool, PassOver))                               \
    X(GET, Count, int32_t, NONE)                                                      \
    X(GET, Item, com::ComPtr<_ContactItem>, DEFAULT, (const vb::Variant&, Index))     \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)

#define OUTLOOK_FOLDERS_MEMBERS(X)                                                                \
    X(GET, Item, com::ComPtr<_MAPIFolder>, DEFAULT, (const vb::Variant&, Index))                  \
    X(METHOD, Add, com::ComPtr<_MAPIFolder>, NONE, (const std::string&, Name), (vb::Variant, Type)) \
    X(GET, Count, int32_t, NONE)                                                                  \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)

#define OUTLOOK_MAPIFOLDER_MEMBERS(X)               \
    X(GET, Name, std::string, NONE)                 \
    X(GET, Items, com::ComPtr<_Items>, NONE)        \
    X(GET, Folders, com::ComPtr<_Folders>, NONE)    \
    X(METHOD, Flush, void, NONE)                    \
    X(GET, SkippedFiles, std::string, NONE)         \
    X(GET, Notices, std::string, NONE)

#define OUTLOOK_NAMESPACE_MEMBERS(X) \
    X(METHOD, GetDefaultFolder, com::ComPtr<_MAPIFolder>, NONE, (int32_t, FolderType))

#define OUTLOOK_APPLICATION_MEMBERS(X) \
    X(METHOD, GetNamespace, com::ComPtr<_NameSpace>, NONE, (const std::string&, Type))

COM_INTERFACE(_ContactItem, "{D0ABF9C9-64CA-44EA-8561-E496C7C447D3}", OUTLOOK_CONTACTITEM_MEMBERS)
COM_INTERFACE(_Items, "{55D22681-CAAD-4FAC-9768-929BB6D3E9D8}", OUTLOOK_ITEMS_MEMBERS)
COM_INTERFACE(_MAPIFolder, "{C5CD55EA-5BDD-4D89-B8AD-FB0EC5E28E85}", OUTLOOK_MAPIFOLDER_MEMBERS)
COM_INTERFACE(_Folders, "{C7EBDECC-93CA-43E9-8995-1555BCAC80BD}", OUTLOOK_FOLDERS_MEMBERS)
COM_INTERFACE(_NameSpace, "{36E2014F-58BB-4C04-BA69-378DB2BD6E1F}", OUTLOOK_NAMESPACE_MEMBERS)
COM_INTERFACE(_Application, "{68A95DBF-0D60-43C7-9FEB-EFAC303122C0}", OUTLOOK_APPLICATION_MEMBERS)

// Only Application can be created; the others are reached through it (creating them raises 429).
COM_COCLASS(Application, "{9C9225EF-A972-40F2-8674-5D8DA127177A}", com::kClassCreatable, _Application)
COM_COCLASS(NameSpace, "{7C6D4810-86CF-46A3-8604-CE8A6010D817}", 0, _NameSpace)
COM_COCLASS(MAPIFolder, "{206F2437-BA50-4422-A90D-29B4A21EAE9A}", 0, _MAPIFolder)
COM_COCLASS(Folders, "{CEC67EC2-DD69-4B8A-BFEC-AAA2D4CEB878}", 0, _Folders)
COM_COCLASS(Items, "{5134A7F5-AAFA-4228-870E-52E7194678D2}", 0, _Items)
COM_COCLASS(ContactItem, "{FE828AF4-E1A9-488B-93BD-2AC274D902CE}", 0, _ContactItem)

}  // namespace outlook
