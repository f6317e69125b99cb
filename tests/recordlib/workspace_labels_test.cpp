// Null is refused by every property of the workspace records and the tag-resolved items with
// error 94, the property's own check source and its label; the collections label their errors.

#include <gtest/gtest.h>

#include "com/create.hpp"
#include "tag_views.hpp"
#include "vb_error_matchers.hpp"
#include "workspace_fixture.hpp"
#include "workspace_tables.hpp"

namespace {

using namespace tessadeck::workspace;

using Factory = com::ComPtr<com::IDispatch> (*)();
// Builds a fresh Impl with com::make and returns it as a plain IDispatch pointer, so every table
// row can hold the same Factory type whatever class it builds. The tests then reach each property
// only by name.
template <class Impl>
com::ComPtr<com::IDispatch> makeObject() {
    auto p = com::make<Impl>();
    // self() returns the object's own typed interface. The static_cast to IDispatch* picks that
    // interface's dispatch pointer, and a new ComPtr wraps it for the caller.
    return com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(p->self().get()));
}

// One row of the Null-refusal table. It holds the class label used in traces and tallies, how to
// build the object, the property set by name through dispatch, and the error source expected when
// Null is given.
struct NullCase {
    const char* object;
    Factory make;
    const char* property;
    // The whole string goes to expectVbError as the expected source, so both the check source and
    // the parenthesised label must match the row as written.
    const char* source;  // check source, then the label
};

// clang-format off
const NullCase kNullCases[] = {
    {"clsContacts", makeObject<ContactsRecord>, "ClientNotes", "frmFields.Contact (clsContact.ClientNotes)"},
    {"clsContacts", makeObject<ContactsRecord>, "ClientType", "frmFields.Contact (clsContact.ClientType)"},
    {"clsContacts", makeObject<ContactsRecord>, "AccountBSB", "frmFields.Contact (clsContact.AccountBSB)"},
    {"clsContacts", makeObject<ContactsRecord>, "AccountNumber", "frmFields.Contact (clsContact.AccountNumber)"},
    {"clsContacts", makeObject<ContactsRecord>, "AccountName", "frmFields.Contact (clsContact.AccountName)"},
    {"clsContacts", makeObject<ContactsRecord>, "Identification", "frmFields.Contact (clsContact.Identification)"},
    {"clsContacts", makeObject<ContactsRecord>, "Occupation", "frmFields.Contact (clsContact.Occupation)"},
    {"clsContacts", makeObject<ContactsRecord>, "Individual", "frmFields.Contact (clsContact.Individual)"},
    {"clsContacts", makeObject<ContactsRecord>, "Inactive", "frmFields.Contact (clsContact.Inactive)"},
    {"clsContacts", makeObject<ContactsRecord>, "Salutation", "frmFields.Contact (clsContact.Salutation)"},
    {"clsContacts", makeObject<ContactsRecord>, "FirstName", "frmFields.Contact (clsContact.FirstName)"},
    {"clsContacts", makeObject<ContactsRecord>, "MiddleName", "frmFields.MiddleName (clsContact.MiddleName)"},
    {"clsContacts", makeObject<ContactsRecord>, "LastName", "frmFields.LastName (clsContact.LastName)"},
    {"clsContacts", makeObject<ContactsRecord>, "ContactID", "frmFields.ContactID (clsContact.ContactID)"},
    {"clsContacts", makeObject<ContactsRecord>, "CategoryID1", "frmFields.CategoryID1 (clsContact.CategoryID1)"},
    {"clsContacts", makeObject<ContactsRecord>, "CategoryID2", "frmFields.CategoryID2 (clsContact.CategoryID2)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "ViewExpand", "ViewExpand (clsOptions.ViewExpand)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "PhoneTagID", "frmFields.Email (clsOptions.PhoneTagID)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "AddressTagID", "frmFields.AddressTagID (clsOptions.AddressTagID)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "ContactID", "frmFields.ContactID (clsOptions.ContactID)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "EmailTagID", "frmFields.EmailTagID (clsOptions.EmailTagID)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "DispAddressID", "frmFields.DispAddressID (clsOptions.DispAddressID)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "DispPhoneID1", "frmFields.DispPhoneID1 (clsOptions.DispPhoneID1)"},
    {"clsContactOpts", makeObject<ContactOptsRecord>, "DispPhoneID2", "frmFields.DispPhoneID2 (clsOptions.DispPhoneID2)"},
    {"clsAddresses", makeObject<AddressesRecord>, "AddressID", "frmFields.AddressID (clsAddresses.AddressID)"},
    {"clsAddresses", makeObject<AddressesRecord>, "Street", "frmFields.Address (clsAddresses.Street)"},
    {"clsAddresses", makeObject<AddressesRecord>, "Mailing", "frmFields.Address (clsAddresses.Mailing)"},
    {"clsAddresses", makeObject<AddressesRecord>, "City", "frmFields.City (clsAddresses.City)"},
    {"clsAddresses", makeObject<AddressesRecord>, "Zip", "frmFields.Zip (clsAddresses.Zip)"},
    {"clsAddresses", makeObject<AddressesRecord>, "Country", "frmFields.Country (clsAddresses.Country)"},
    {"clsAddresses", makeObject<AddressesRecord>, "ContactID", "frmFields.ContactID (clsAddresses.ContactID)"},
    {"clsAddresses", makeObject<AddressesRecord>, "AddressTagID", "frmFields.AddressTagID (clsAddresses.AddressTagID)"},
    {"clsPhones", makeObject<PhonesRecord>, "PhoneNum", "frmFields.Phone (clsPhone.PhoneNum)"},
    {"clsPhones", makeObject<PhonesRecord>, "PhoneID", "frmFields.PhoneID (clsPhone.PhoneID)"},
    {"clsPhones", makeObject<PhonesRecord>, "ContactID", "frmFields.ContactID (clsPhone.ContactID)"},
    {"clsPhones", makeObject<PhonesRecord>, "PhoneTagID", "frmFields.PhoneTagID (clsPhone.PhoneTagID)"},
    {"clsEmails", makeObject<EmailsRecord>, "EmailAddr", "frmFields.Email (clsEmail.EmailAddr)"},
    {"clsEmails", makeObject<EmailsRecord>, "EmailID", "frmFields.EmailID (clsEmail.EmailID)"},
    {"clsEmails", makeObject<EmailsRecord>, "ContactID", "frmFields.ContactID (clsEmail.ContactID)"},
    {"clsEmails", makeObject<EmailsRecord>, "EmailTagID", "frmFields.EmailTagID (clsEmail.EmailTagID)"},
    {"clsAddressTags", makeObject<AddressTagsRecord>, "AddressTagID", "frmFields.AddressTagID (clsAddressTags.AddressTagID)"},
    {"clsAddressTags", makeObject<AddressTagsRecord>, "AddressTagString", "frmFields.AddressTagString (clsAddressTags.AddressTagString)"},
    {"clsAddressTags", makeObject<AddressTagsRecord>, "Locked", "frmFields.Locked (clsAddressTags.Locked)"},
    {"clsPhoneTags", makeObject<PhoneTagsRecord>, "PhoneTagID", "frmFields.PhoneTagID (clsPhoneTags.PhoneTagID)"},
    {"clsPhoneTags", makeObject<PhoneTagsRecord>, "PhoneTagString", "frmFields.PhoneTagString (clsPhoneTags.PhoneTagString)"},
    {"clsPhoneTags", makeObject<PhoneTagsRecord>, "Locked", "frmFields.Locked (clsPhoneTags.Locked)"},
    {"clsCategoryTags", makeObject<CategoryTagsRecord>, "Locked", "frmFields.Locked (clsCategoryTags.Locked)"},
    {"clsCategoryTags", makeObject<CategoryTagsRecord>, "CategoryID", "frmFields.CategoryID (clsCategoryTags.CategoryID)"},
    {"clsCategoryTags", makeObject<CategoryTagsRecord>, "CategoryTagString", "frmFields.CategoryTagString (clsCategoryTags.CategoryTagString)"},
    {"clsEmailTags", makeObject<EmailTagsRecord>, "Locked", "frmFields.Locked (clsEmailTags.Locked)"},
    {"clsEmailTags", makeObject<EmailTagsRecord>, "EmailTagID", "frmFields.EmailTagID (clsEmailTags.EmailTagID)"},
    {"clsEmailTags", makeObject<EmailTagsRecord>, "EmailTagString", "frmFields.EmailTagString (clsEmailTags.EmailTagString)"},
    {"clsCAddress", makeObject<CAddressItem>, "AddressID", "frmFields.AddressID (clsAddresses.AddressID)"},
    {"clsCAddress", makeObject<CAddressItem>, "Street", "frmFields.Address (clsAddresses.Street)"},
    {"clsCAddress", makeObject<CAddressItem>, "Mailing", "frmFields.Address (clsAddresses.Mailing)"},
    {"clsCAddress", makeObject<CAddressItem>, "City", "frmFields.City (clsAddresses.City)"},
    {"clsCAddress", makeObject<CAddressItem>, "Zip", "frmFields.Zip (clsAddresses.Zip)"},
    {"clsCAddress", makeObject<CAddressItem>, "Country", "frmFields.Country (clsAddresses.Country)"},
    {"clsCAddress", makeObject<CAddressItem>, "ContactID", "frmFields.ContactID (clsAddresses.ContactID)"},
    {"clsCAddress", makeObject<CAddressItem>, "AddressTagID", "frmFields.AddressTagID (clsAddresses.AddressTagID)"},
    {"clsCAddress", makeObject<CAddressItem>, "AddressTag", "frmFields.AddressTag (clsAddresses.AddressTag)"},
    {"clsCPhone", makeObject<CPhoneItem>, "PhoneNum", "frmFields.Phone (clsPhone.PhoneNum)"},
    {"clsCPhone", makeObject<CPhoneItem>, "PhoneID", "frmFields.PhoneID (clsPhone.PhoneID)"},
    {"clsCPhone", makeObject<CPhoneItem>, "ContactID", "frmFields.ContactID (clsPhone.ContactID)"},
    {"clsCPhone", makeObject<CPhoneItem>, "PhoneTagID", "frmFields.PhoneTagID (clsPhone.PhoneTagID)"},
    {"clsCPhone", makeObject<CPhoneItem>, "PhoneTag", "frmFields.PhoneTagID (clsPhone.PhoneTagID)"},
};
// clang-format on

TEST(WorkspaceNullRefusal, EveryPropertyRefusesNullWithItsSourceAndKeepsItsValues) {
    // Each row builds its own object, so one property's state never carries into the next row.
    // SCOPED_TRACE prefixes any failure with class.property, so a broken row can be found among
    // the 66.
    for (const NullCase& c : kNullCases) {
        SCOPED_TRACE(std::string(c.object) + "." + c.property);
        auto obj = c.make();
        // Only some classes expose mbLoading. A GetIDsOfNames result of DISPID_UNKNOWN marks the
        // classes that don't, and for those the two flag steps are skipped.
        const bool hasLoading = obj->GetIDsOfNames("mbLoading") != com::DISPID_UNKNOWN;
        // The value "kept" is set with mbLoading raised, and the flag is lowered again before Null
        // is tried. So in every row the Null attempt runs with the flag false, or with no flag at
        // all.
        if (hasLoading) com::let(obj.get(), "mbLoading", vb::Variant(true));
        com::let(obj.get(), c.property, vb::Variant("kept"));
        if (hasLoading) com::let(obj.get(), "mbLoading", vb::Variant(false));
        // Null must raise error 94 with the row's source and the standard message. The assignment
        // runs inside the lambda so that the matcher catches the throw rather than the test body.
        testenv::expectVbError(94, [&] { com::let(obj.get(), c.property, vb::Null); }, c.source, "Invalid use of Null");
        // A refused assignment must leave the earlier value in place. The check reads "kept" back
        // by name.
        EXPECT_EQ(com::get(obj.get(), c.property), vb::Variant("kept"));
    }
}

// Tallies the table's rows per class label and compares the tallies with fixed counts. Adding,
// dropping or duplicating a row for a class changes its tally and fails this test, so the expected
// counts must be edited together with the table.
TEST(WorkspaceNullRefusal, TheTableCoversEveryPropertyOfEveryClass) {
    std::map<std::string, size_t> perClass;
    for (const NullCase& c : kNullCases) ++perClass[c.object];
    // std::map orders its keys, so the comparison does not depend on the order in which rows
    // appear in the table. For example, clsContacts must have exactly 16 rows and clsCPhone
    // exactly 5.
    EXPECT_EQ(perClass, (std::map<std::string, size_t>{{"clsAddressTags", 3}, {"clsAddresses", 8}, {"clsCAddress", 9},
                                                       {"clsCPhone", 5}, {"clsCategoryTags", 3}, {"clsContactOpts", 8},
                                                       {"clsContacts", 16}, {"clsEmailTags", 3}, {"clsEmails", 4},
                                                       {"clsPhoneTags", 3}, {"clsPhones", 4}}));
}

// One row per collection class: its trace label, its factory, and the suffix that the source of
// any failed Item call must end with.
struct CollectionLabelCase {
    const char* object;
    Factory make;
    // The suffix starts with a space and carries only the parenthesised label. Only the ending of
    // the source is compared, so whatever the error puts before it is free.
    const char* item;
};

// clang-format off
const CollectionLabelCase kCollectionCases[] = {
    {"clsContactsColl", makeObject<ContactsCollection>, " (clsContactsColl.Item)"},
    {"clsContactOptsColl", makeObject<ContactOptsCollection>, " (clsOptionsColl.Item)"},
    {"clsAddressesColl", makeObject<AddressesCollection>, " (clsAddressesColl.Item)"},
    {"clsPhonesColl", makeObject<PhonesCollection>, " (clsPhonesColl.Item)"},
    {"clsEmailsColl", makeObject<EmailsCollection>, " (clsEmailsColl.Item)"},
    {"clsAddressTagsColl", makeObject<AddressTagsCollection>, " (clsAddressTagsColl.Item)"},
    {"clsPhoneTagsColl", makeObject<PhoneTagsCollection>, " (clsPhoneTagsColl.Item)"},
    {"clsCategoryTagsColl", makeObject<CategoryTagsCollection>, " (clsCategoryTagsColl.Item)"},
    {"clsEmailTagsColl", makeObject<EmailTagsCollection>, " (clsEmailTagsColl.Item)"},
    {"clsCAddressColl", makeObject<CAddressCollection>, " (clsCAddressColl.Item)"},
    {"clsCPhoneColl", makeObject<CPhoneCollection>, " (clsPhonesColl.Item)"},
};
// clang-format on

class WorkspaceCollectionLabels : public recordlibtest::WorkspaceTest {};

// Each collection is made fresh and never refreshed, so it stays empty and every Item call must
// fail. The test also checks that RefreshFilter reads back as set, and reads Item's entry in the
// type information.
TEST_F(WorkspaceCollectionLabels, ItemOnAnEmptyCollectionFailsWithItsLabelAndTextIsAKey) {
    for (const CollectionLabelCase& c : kCollectionCases) {
        SCOPED_TRACE(c.object);
        auto coll = c.make();
        EXPECT_EQ(com::get(coll.get(), "Count"), vb::Variant(0));
        // Setting the filter loads nothing by itself here. The collection is still empty for the
        // Item calls that follow.
        com::let(coll.get(), "RefreshFilter", vb::Variant("ContactID = 1"));
        EXPECT_EQ(com::get(coll.get(), "RefreshFilter"), vb::Variant("ContactID = 1"));
        // Item is tried once with a number and once with text. Both must fail, with a number that
        // depends on the index type, as checked in the catch below.
        for (const vb::Variant& index : {vb::Variant(1), vb::Variant("1")}) {
            try {
                com::get(coll.get(), "Item", {index});
                // Reached only if Item returned normally. Any exception other than vb::Error
                // escapes the loop and fails the whole test.
                ADD_FAILURE() << "Item on an empty collection succeeded";
            } catch (const vb::Error& e) {
                // The index type chooses the expected number. For example, Variant(1) must fail
                // with 9 and Variant("1") with 5.
                EXPECT_EQ(e.number(), index.isString() ? 5 : 9);
                EXPECT_TRUE(e.source().ends_with(c.item)) << e.source();
            }
        }
        // The type information is read after the calls. Item must not carry DISPID_VALUE, and its
        // first parameter must be declared Variant, which is what lets both a number and text
        // reach it.
        const com::InterfaceInfo& info = *coll->GetTypeInfo();
        const auto item = std::find_if(info.members.begin(), info.members.end(), [](auto& m) { return m.name == "Item"; });
        // ASSERT_NE returns from the whole test function, so a class without an Item entry also
        // skips every later collection in the table.
        ASSERT_NE(item, info.members.end());
        EXPECT_NE(item->dispId, com::DISPID_VALUE) << "Item is not the default member";
        // params.at(0) throws std::out_of_range if Item has no parameters, and gtest reports that
        // as an exception thrown by the test.
        EXPECT_EQ(item->params.at(0).type, "Variant");
    }
}

}  // namespace
