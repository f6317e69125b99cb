// The automation server's contact items: every property the export writes and reads, by
// name, through Save and a fresh start; and the type listing regsvr prints.

#include <gtest/gtest.h>

#include "outlook_fixture.hpp"

namespace contactstore::outlook_test {
namespace {

// Every property a contact item offers, as callers spell them, in the listing's order.
const std::vector<std::string> kProperties = {
    "FullName", "LastName", "FirstName", "CompanyName", "FileAs", "Email1Address",
    "MobileTelephoneNumber", "BusinessTelephoneNumber", "HomeTelephoneNumber", "OtherTelephoneNumber",
    "BusinessFaxNumber", "BusinessAddressStreet", "BusinessAddressCity", "BusinessAddressState",
    "BusinessAddressPostalCode", "BusinessAddressCountry", "HomeAddressStreet", "HomeAddressCity",
    "HomeAddressState", "HomeAddressPostalCode", "HomeAddressCountry", "OtherAddressStreet", "OtherAddressCity",
    "OtherAddressState", "OtherAddressPostalCode", "OtherAddressCountry", "SelectedMailingAddress", "WebPage",
    "Categories", "Body", "User1", "User2", "User3", "User4"};

// A distinct, awkward value per property: separators vCard escapes, line breaks, non-ASCII.
vb::Variant sampleValue(const std::string& name) {
    // SelectedMailingAddress is the only Long property, so it alone gets a number; every other
    // property gets a string.
    if (name == "SelectedMailingAddress") return 2;
    if (name == "Categories") return "Customers, A, B";
    if (name == "Body") return "User line\r\n-!MYOB NOTES!-\r\nOwes $5; call Zoë, Tue\\Wed";
    // The Street and Number checks come before the fallback, so a street gets two lines with a
    // comma and a semicolon in them instead of the generic value.
    if (name.find("Street") != std::string::npos) return name + " 1\r\nLevel 2, Suite; 3";
    // The name's length keeps each telephone number distinct: "BusinessFaxNumber" has 17 letters
    // and so gets "(02) 9555 17".
    if (name.find("Number") != std::string::npos) return "(02) 9555 " + std::to_string(name.size());
    // The value starts with the property's own name, so no two properties share one, and a value
    // stored under the wrong property shows up as a mismatch.
    return name + " – Zoë, \"x\"; y";
}

using OutlookContactItems = OutlookTest;

// Passing false to addItem leaves the item unsaved, so these reads show the defaults a new item
// starts with.
TEST_F(OutlookContactItems, APropertyNeverSetReadsEmptyOrZero) {
    Obj item = addItem(contacts, {}, false);
    for (const std::string& name : kProperties) {
        const vb::Variant v = com::get(item.get(), name);
        // The type is checked on its own, so a Long property that came back as an empty string or
        // another type would fail even where the value compares equal.
        if (name == "SelectedMailingAddress") {
            EXPECT_EQ(v.type(), vb::VarType::Long);
            EXPECT_EQ(v.toLong(), 0);
        } else {
            EXPECT_EQ(v, vb::Variant("")) << name;
        }
    }
}

TEST_F(OutlookContactItems, NamesIgnoreLetterCaseAndUnknownNamesRaise438) {
    Obj item = addItem(contacts, {}, false);
    // The name is written in lower case and read in upper case, so the lookup must ignore case in
    // both directions.
    com::let(item.get(), "fullname", "Anna Smithers");
    EXPECT_EQ(text(item, "FULLNAME"), "Anna Smithers");
    com::let(item.get(), "USER3", "SmiA234");
    EXPECT_EQ(text(item, "User3"), "SmiA234");
    // Each unknown name, the empty one included, must raise NotSupported both when read and when
    // assigned.
    for (const char* unknown : {"Email2Address", "User5", "Nickname", ""}) {
        expectVbError(vb::err::NotSupported, [&] { com::get(item.get(), unknown); });
        expectVbError(vb::err::NotSupported, [&] { com::let(item.get(), unknown, "x"); });
    }
    expectVbError(vb::err::NotSupported, [&] { com::call(item.get(), "Display"); });
}

// Ids by name are the type description's: for every member in several spellings, and for
// names that are near misses of members (one letter more, fewer or different).
TEST_F(OutlookContactItems, IdsOfNamesAreThoseOfTheTypeDescription) {
    Obj item = addItem(contacts, {}, false);
    const com::InterfaceInfo* info = item->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    // Only ASCII letters are changed, so each spelling differs from the member's name by letter
    // case alone.
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return s;
    };
    const auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return s;
    };
    std::vector<std::string> names = {"", "x", "User5", "User", "Users1", "Email2Address", "Nickname", "Display"};
    // Each member gives three spellings, and each spelling gives three near misses: one letter
    // added ("s"), the last letter dropped, and the middle letter replaced by an underscore.
    for (const com::MemberInfo& m : info->members) {
        for (const std::string& spelling : {m.name, lower(m.name), upper(m.name)}) {
            names.push_back(spelling);
            names.push_back(spelling + "s");
            names.push_back(spelling.substr(0, spelling.size() - 1));
            std::string changed = spelling;
            // For a four-letter name such as "Body" the index is 2, giving "Bo_y".
            changed[changed.size() / 2] = '_';
            names.push_back(changed);
        }
    }
    // known counts the names the type description resolves; the final check needs exactly three
    // per member, so it fails if any spelling is unknown or any near miss happens to resolve.
    std::size_t known = 0;
    for (const std::string& name : names) {
        const com::DispId expected = info->idOf(name);
        // For every name, known or not, the item's answer must equal the type description's,
        // DISPID_UNKNOWN included.
        EXPECT_EQ(item->GetIDsOfNames(name), expected) << "\"" << name << "\"";
        if (expected != com::DISPID_UNKNOWN) ++known;
    }
    EXPECT_EQ(known, info->members.size() * 3) << "each member is known in each spelling, and no near miss is";
}

TEST_F(OutlookContactItems, ValuesAreConvertedAsAssignmentsConvertThem) {
    Obj item = addItem(contacts, {}, false);
    // The string "3" converts to a Long and compares equal to an int32 Variant; "home" cannot
    // convert, so it raises TypeMismatch.
    com::let(item.get(), "SelectedMailingAddress", "3");
    EXPECT_EQ(com::get(item.get(), "SelectedMailingAddress"), vb::Variant(int32_t{3}));
    com::let(item.get(), "SelectedMailingAddress", int16_t{1});
    EXPECT_EQ(com::get(item.get(), "SelectedMailingAddress").toLong(), 1);
    expectVbError(vb::err::TypeMismatch, [&] { com::let(item.get(), "SelectedMailingAddress", "home"); });
    // A number given to a string property reads back as its text, and an Empty Variant reads back
    // as "", while Null is refused with InvalidUseOfNull.
    com::let(item.get(), "User1", 42);
    EXPECT_EQ(text(item, "User1"), "42");
    com::let(item.get(), "User1", vb::Variant());
    EXPECT_EQ(text(item, "User1"), "");
    expectVbError(vb::err::InvalidUseOfNull, [&] { com::let(item.get(), "User1", vb::Null); });
    // Reading a property with arguments is a wrong call.
    expectVbError(450, [&] { com::get(item.get(), "User1", {1}); });
}

TEST_F(OutlookContactItems, EveryPropertySurvivesSaveAndAFreshStart) {
    // The item goes into a sub-folder, so the round trip also covers finding that folder again
    // after the fresh start.
    Obj customers = callObject(getObject(contacts, "Folders"), "Add", {"MYOB Customers", 10});
    Obj item = callObject(getObject(customers, "Items"), "Add", {2});
    for (const std::string& name : kProperties) com::let(item.get(), name, sampleValue(name));
    // User3 is overwritten after the loop so Find has a plain key to search by; the check below
    // expects that key, not the sample value.
    com::let(item.get(), "User3", "SmiA234");
    com::call(item.get(), "Save");
    // Both references must be dropped before reopen, whose check that no server object is still
    // alive would otherwise fail.
    item.reset();
    customers.reset();

    // reopen lets the store go, so every value read below comes from what Save wrote, not from
    // memory.
    reopen();
    Obj folder = objectOf(com::getDefault(getObject(contacts, "Folders").get(), {"MYOB Customers"}));
    Obj stored = objectOf(find(folder, "[User3] = \"SmiA234\""));
    ASSERT_TRUE(stored);
    for (const std::string& name : kProperties) {
        const vb::Variant expected = name == "User3" ? vb::Variant("SmiA234") : sampleValue(name);
        EXPECT_EQ(com::get(stored.get(), name), expected) << name;
    }
}

TEST_F(OutlookContactItems, TheListingShowsTheClassesAndTheirMembers) {
    // Each expected line is matched as a substring anywhere in the output, so the order of the
    // listing is not checked.
    const auto r = testenv::run({testenv::binary("regsvr").string(), "--list", server});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;
    for (const char* line : {
             "library Outlook {53BADA7E-D55C-4DC4-A691-3652802609C4} version 1.0 lcid 0x409",
             "class Application {9C9225EF-A972-40F2-8674-5D8DA127177A} flags 0x2 progid Outlook.Application",
             "8 [id 0x60030000] method GetNamespace(ByVal Type As String) As _NameSpace",
             "method GetDefaultFolder(ByVal FolderType As Long) As _MAPIFolder",
             "get    Item(ByVal Index As Variant) As _MAPIFolder [default]",
             "method Add(ByVal Name As String, ByVal Type As Variant) As _MAPIFolder",
             "method Find(ByVal Filter As String) As _ContactItem",
             "class ContactItem {FE828AF4-E1A9-488B-93BD-2AC274D902CE} flags 0x0 progid Outlook.ContactItem",
             "interface _ContactItem {D0ABF9C9-64CA-44EA-8561-E496C7C447D3} flags 0x1000",
             " 8 [id 0x60030000] method Save()",
             "get    SelectedMailingAddress() As Long",
             "let    SelectedMailingAddress(ByVal Long)",
             "let    Body(ByVal String)",
         }) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    // Every name in kProperties must appear with a getter line, which ties the listing to the list
    // the other tests use.
    for (const std::string& name : kProperties) {
        EXPECT_NE(out.find("get    " + name + "() As "), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace contactstore::outlook_test
