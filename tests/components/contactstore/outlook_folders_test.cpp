// The automation server's application, namespace and folders: the default contacts folder,
// sub-folders looked up and added by name, and where their items land.

#include <gtest/gtest.h>

#include <algorithm>

#include "outlook_fixture.hpp"
#include "registry/registry.hpp"

namespace contactstore::outlook_test {
namespace {

using OutlookFolders = OutlookTest;

TEST_F(OutlookFolders, RegistrationMakesOnlyTheApplicationCreatable) {
    // SetUp has already run regsvr, so the private registry named by TESSALINE_REGISTRY holds what
    // is read here.
    registry::Registry reg;
    const auto root = registry::HKEY_CLASSES_ROOT;
    EXPECT_EQ(reg.readValue(root, "Outlook.Application\\CLSID", ""), "{9C9225EF-A972-40F2-8674-5D8DA127177A}");
    // The class id must lead to the very library path the fixture registered.
    EXPECT_EQ(reg.readValue(root, "CLSID\\{9C9225EF-A972-40F2-8674-5D8DA127177A}\\InprocServer32", ""), server);
    // These objects come only from the application's methods; creating any of them by ProgID must
    // raise CantCreateObject.
    for (const char* handedOut : {"Outlook.NameSpace", "Outlook.MAPIFolder", "Outlook.Folders", "Outlook.Items",
                                  "Outlook.ContactItem"}) {
        expectVbError(vb::err::CantCreateObject, [&] { com::CreateObject(handedOut); });
    }
}

TEST_F(OutlookFolders, TheDefaultFolderIsTheContactsDirectory) {
    EXPECT_EQ(text(contacts, "Name"), "Contacts");
    EXPECT_TRUE(std::filesystem::is_directory(contactsDir));
    // Nothing has been added yet, so the item and sub-folder counts both start at zero.
    EXPECT_EQ(com::get(getObject(contacts, "Items").get(), "Count").toLong(), 0);
    EXPECT_EQ(com::get(getObject(contacts, "Folders").get(), "Count").toLong(), 0);
    // Names are resolved without regard to letter case, as late-bound callers spell them.
    Obj again = callObject(callObject(app, "getnamespace", {"mapi"}), "GETDEFAULTFOLDER", {"10"});
    EXPECT_EQ(text(again, "name"), "Contacts");
}

TEST_F(OutlookFolders, OnlyTheMapiNamespaceAndTheContactsFolderExist) {
    expectVbError(5, [&] { com::call(app.get(), "GetNamespace", {"LDAP"}); });
    // Besides 9 and 11 on either side of the contacts type, the list tries zero and a negative
    // number; each raises 5.
    for (int32_t other : {6, 9, 11, 0, -1}) {
        expectVbError(5, [&] { com::call(nameSpace.get(), "GetDefaultFolder", {other}); });
    }
    // A folder property the server does not implement raises NotSupported instead of giving a
    // default.
    expectVbError(vb::err::NotSupported, [&] { com::get(contacts.get(), "DefaultItemKind"); });
}

TEST_F(OutlookFolders, LookingUpAMissingFolderRaises) {
    Obj folders = getObject(contacts, "Folders");
    expectVbError(kFolderNotFound, [&] { com::getDefault(folders.get(), {"MYOB Customers"}); });
    expectVbError(kFolderNotFound, [&] { com::get(folders.get(), "Item", {"MYOB Customers"}); });
    // Index 1 into the still empty collection raises the same folder-not-found error as a lookup
    // by name.
    expectVbError(kFolderNotFound, [&] { com::getDefault(folders.get(), {1}); });
}

TEST_F(OutlookFolders, AddCreatesASubFolderThatLookupFinds) {
    Obj folders = getObject(contacts, "Folders");
    Obj customers = callObject(folders, "Add", {"MYOB Customers", 10});
    EXPECT_EQ(text(customers, "Name"), "MYOB Customers");
    EXPECT_TRUE(std::filesystem::is_directory(contactsDir / "MYOB Customers"));
    callObject(folders, "Add", {"AO Clients"});  // the type may be left out

    // A second Folders object finds the new folder too, so a lookup does not depend on the
    // collection that Add was called on.
    Obj fresh = getObject(contacts, "Folders");
    EXPECT_EQ(text(objectOf(com::getDefault(fresh.get(), {"MYOB Customers"})), "Name"), "MYOB Customers");
    EXPECT_EQ(text(objectOf(com::getDefault(folders.get(), {"myob customers"})), "Name"), "MYOB Customers");
    EXPECT_EQ(com::get(folders.get(), "Count").toLong(), 2);
    std::vector<std::string> names;
    for (const vb::Variant& f : com::enumerate(folders.get())) names.push_back(text(objectOf(f), "Name"));
    // "AO Clients" was added second but is walked first, so the walk is expected in name order;
    // index 2 is therefore "MYOB Customers".
    EXPECT_EQ(names, (std::vector<std::string>{"AO Clients", "MYOB Customers"}));
    EXPECT_EQ(text(objectOf(com::getDefault(folders.get(), {2})), "Name"), "MYOB Customers");
}

TEST_F(OutlookFolders, AddRefusesATakenNameAnotherTypeAndUnusableNames) {
    Obj folders = getObject(contacts, "Folders");
    callObject(folders, "Add", {"MYOB Suppliers", 10});
    // A name differing only in letter case counts as taken and raises 58; the count at the end
    // shows that no refused Add created a folder.
    expectVbError(58, [&] { com::call(folders.get(), "Add", {"myob suppliers", 10}); });
    expectVbError(5, [&] { com::call(folders.get(), "Add", {"Mail", 6}); });
    for (const char* bad : {"", "a/b", "..", ".hidden"}) {
        expectVbError(5, [&] { com::call(folders.get(), "Add", {bad, 10}); });
    }
    EXPECT_EQ(com::get(folders.get(), "Count").toLong(), 1);
}

TEST_F(OutlookFolders, ASubFolderThatIsALinkCanBeNeitherOpenedNorAdded) {
    // What the export meets when a type's folder is a link: both its lookup and its creation
    // raise (so that type's target stays unset), and nothing is written where the link points.
    const testenv::TempDir elsewhere;
    std::filesystem::create_symlink(elsewhere.path(), contactsDir / "MYOB Suppliers");
    Obj folders = getObject(contacts, "Folders");
    // Both the lookup and the Add of a linked name raise 75, and neither adds to the count.
    expectVbError(75, [&] { com::getDefault(folders.get(), {"MYOB Suppliers"}); });
    expectVbError(75, [&] { com::call(folders.get(), "Add", {"MYOB Suppliers", 10}); });
    EXPECT_EQ(com::get(folders.get(), "Count").toLong(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    EXPECT_TRUE(std::filesystem::is_symlink(contactsDir / "MYOB Suppliers"));
}

TEST_F(OutlookFolders, ItemsLandInTheirFoldersDirectory) {
    Obj employees = callObject(getObject(contacts, "Folders"), "Add", {"MYOB Employees", 10});
    addItem(employees, {{"FullName", "Eve Worker"}, {"User3", "WorE001"}});
    addItem(contacts, {{"FullName", "Top Level"}, {"User3", "LevT002"}});
    // One Flush of the default folder also writes the sub-folder's item, so each directory then
    // holds exactly one file.
    com::call(contacts.get(), "Flush");  // the address book's, sub-folders included

    EXPECT_EQ(itemFiles(contactsDir / "MYOB Employees").size(), 1u);
    EXPECT_EQ(itemFiles(contactsDir).size(), 1u);
    EXPECT_EQ(text(objectOf(find(employees, "[User3] = \"WorE001\"")), "FullName"), "Eve Worker");
    // Find searches only its own folder: neither key turns up in the other folder.
    EXPECT_EQ(objectOf(find(contacts, "[User3] = \"WorE001\"")), Obj());
    EXPECT_EQ(objectOf(find(employees, "[User3] = \"LevT002\"")), Obj());
}

TEST_F(OutlookFolders, ObjectsKeepWhatTheyNeedAlive) {
    // An item keeps its folder and an Items collection its folder, with nothing else held.
    Obj items = getObject(callObject(getObject(contacts, "Folders"), "Add", {"MYOB Personal", 10}), "Items");
    Obj item = callObject(items, "Add", {2});
    // This drops the application, namespace and contacts folder, so from here on items and item
    // must keep their folder usable by themselves.
    release();
    com::let(item.get(), "FullName", "Kept Alive");
    com::call(item.get(), "Save");
    // Add still works without a type after the release, and the new item is counted along with the
    // first.
    item = callObject(items, "Add");
    com::let(item.get(), "FullName", "Second");
    com::call(item.get(), "Save");
    EXPECT_EQ(com::get(items.get(), "Count").toLong(), 2);
    item.reset();
    items.reset();  // letting go of the items puts what was saved through them in place
    // Once both are reset no server object is left, and the two files exist even though Flush was
    // never called.
    EXPECT_EQ(com::liveObjects(), 0);
    EXPECT_EQ(itemFiles(contactsDir / "MYOB Personal").size(), 2u);
}

}  // namespace
}  // namespace contactstore::outlook_test
