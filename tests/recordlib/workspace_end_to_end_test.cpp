// The workspace classes as the program meets them: the built server registered into a private
// registry and created by class id (never linked), seeding and reading the tags of a workspace
// built by the program's workspace builder; and the type listing of the public classes.

#include <gtest/gtest.h>

#include "com/create.hpp"
#include "dbcreate/db_create.hpp"
#include "tessadeck/tessadeck.hpp"
#include "test_env.hpp"

namespace {

// Each test gets its own temporary directory, a registry file named through TESSALINE_REGISTRY,
// and a workspace path inside that directory.
class WorkspaceEndToEnd : public ::testing::Test {
protected:
    testenv::TempDir dir;
    // Members are initialised in declaration order, so dir exists before registryFile and path
    // build paths in it. ScopedEnv holds the variable for the fixture's lifetime.
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    std::string path = (dir / "myContacts.wks").string();

    void SetUp() override {
        // Registers the built library into the private registry, so createInstance can find the
        // classes by id.
        auto registered = testenv::run({testenv::binary("regsvr").string(), testenv::binary("libtessadeck.so").string()});
        ASSERT_EQ(registered.exitCode, 0) << registered.output;
        // The test goes on only when CreateContactsDB returns false.
        ASSERT_FALSE(dbcreate::CreateContactsDB(path));
        // The InitClients object is released at once, yet the tag collections below reach this
        // workspace without being given the path.
        com::createInstance<_clsInitClients>(clsInitClients::clsid)->let_databaseName(path);
    }
};

// Tags seeded through the registered classes come back from a fresh load by position and by id.
TEST_F(WorkspaceEndToEnd, SeededTagsComeBackByPositionAndKeyThroughTheRegisteredClasses) {
    const std::vector<std::string> addressTags{"Home Street Address", "Work Street Address", "Post Box Address",
                                               "Head Office Address", "Other Address"};
    {
        // The seeding collection lives in its own scope, so it is released before the reload.
        auto seeding = com::createInstance<_clsAddressTagsColl>(clsAddressTagsColl::clsid);
        for (const auto& text : addressTags) {
            auto tag = com::createInstance<_clsAddressTags>(clsAddressTags::clsid);
            tag->let_AddressTagString(text);
            tag->let_Locked("YES");
            EXPECT_TRUE(seeding->Add(tag));
        }
    }
    auto tags = com::createInstance<_clsAddressTagsColl>(clsAddressTagsColl::clsid);
    // A new collection loads the rows just written.
    tags->Refresh();
    ASSERT_EQ(tags->get_Count(), 5);
    for (int32_t i = 1; i <= 5; ++i) {
        // Position i and key i name the same tag because a new workspace numbers the rows in
        // insertion order. Position 1 and key "1" are both Home Street Address.
        EXPECT_EQ(tags->get_Item(vb::Variant(i))->get_AddressTagString(), vb::Variant(addressTags[i - 1]));
        EXPECT_EQ(tags->get_Item(vb::Variant(std::to_string(i)))->get_AddressTagID(), vb::Variant(i));
    }
    // Late bound, as a for-each loop walks it.
    EXPECT_EQ(com::enumerate(tags.get()).size(), 5u);

    // This phone collection is used in memory only and is keyed by PhoneTagID text, so "4" returns
    // the same object.
    auto phones = com::createInstance<_clsCPhoneColl>(clsCPhoneColl::clsid);
    auto phone = com::createInstance<_clsCPhone>(clsCPhone::clsid);
    phone->let_PhoneTagID(4);
    phone->let_PhoneTag("Mobile");
    EXPECT_TRUE(phones->Add(phone));
    EXPECT_EQ(phones->get_Item(vb::Variant("4")), phone);
}

// Runs the registration tool's listing of the built library. Each expected block must appear as
// one contiguous part of the output.
TEST(WorkspaceTypeListing, ListsThePublicClassesWithTheirIdentitiesAndMembers) {
    auto listed = testenv::run({testenv::binary("regsvr").string(), "--list", testenv::binary("libtessadeck.so").string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // A member line shows its slot, its dispatch id and its accessor kind. The let and get of one
    // property share a dispatch id.
    for (const char* line : {
             "class clsAddressTags {6F86113C-5B35-429E-ACFC-CCA1713D09C8} flags 0xb progid Tessadeck.clsAddressTags\n"
             "interface _clsAddressTags {5826B714-5324-4555-8BB7-93124002D906} flags 0x11d0\n"
             "   8 [id 0x60030000] get    mbLoading() As Boolean\n"
             "   9 [id 0x60030000] let    mbLoading(ByVal Boolean)\n"
             "  10 [id 0x60030001] let    AddressTagID(ByVal Variant)\n"
             "  11 [id 0x60030001] get    AddressTagID() As Variant\n"
             "  12 [id 0x60030002] let    AddressTagString(ByVal Variant)\n"
             "  13 [id 0x60030002] get    AddressTagString() As Variant\n"
             "  14 [id 0x60030003] let    Locked(ByVal Variant)\n"
             "  15 [id 0x60030003] get    Locked() As Variant\n"
             "  16 [id 0x60030004] method Update() As Boolean\n",
             "class clsPhoneTags {AF56A5CB-D837-491A-AF26-9D9CC5B2CEEF} flags 0xb progid Tessadeck.clsPhoneTags\n"
             "interface _clsPhoneTags {E7A7BC47-E21A-42F6-BACF-917680B5D5A0} flags 0x11d0\n"
             "   8 [id 0x60030000] get    mbLoading() As Boolean\n",
             "  14 [id 0x60030003] let    Locked(ByVal Variant)\n",
             "class clsAddressTagsColl {9AD68A22-E6D4-49FE-A0C2-F9E89ACD1507} flags 0xb progid Tessadeck.clsAddressTagsColl\n"
             "interface _clsAddressTagsColl {02FB0C58-60F7-4674-BEC0-871ABB0B2857} flags 0x11d0\n"
             "   8 [id 0x60030000] get    RefreshFilter() As String\n"
             "   9 [id 0x60030000] let    RefreshFilter(ByVal String)\n"
             "  10 [id 0x60030001] get    SortOrder() As String\n"
             "  11 [id 0x60030001] let    SortOrder(ByVal String)\n"
             "  12 [id 0x60030002] get    Count() As Long\n"
             "  13 [id 0x60030003] get    Item(ByVal vlIndex As Variant) As _clsAddressTags\n"
             "  14 [id 0xfffffffc] get    NewEnum() As IUnknown [hidden]\n"
             "  15 [id 0x60030004] method Add(ByRef roAddressTags As _clsAddressTags) As Boolean\n"
             "  16 [id 0x60030005] method Refresh()\n"
             "  17 [id 0x60030006] method Remove(ByVal vsFilter As String) As Boolean\n",
             "class clsPhoneTagsColl {1E160BFF-39D4-409F-ADBB-5D87F2F7732B} flags 0xb progid Tessadeck.clsPhoneTagsColl\n"
             "interface _clsPhoneTagsColl {63E19C16-D76F-4140-8456-6758D09ACFB8} flags 0x11d0\n",
             "  13 [id 0x60030003] get    Item(ByVal vlIndex As Variant) As _clsPhoneTags\n",
             "  15 [id 0x60030004] method Add(ByRef roPhoneTags As _clsPhoneTags) As Boolean\n",
             "class clsCAddress {041D9D7F-C72D-4C9E-82CE-E36934FB4FF1} flags 0xb progid Tessadeck.clsCAddress\n"
             "interface _clsCAddress {C9519D92-1789-43A7-B303-029A90941A98} flags 0x11d0\n"
             "   8 [id 0x60030000] let    AddressID(ByVal Variant)\n",
             "  24 [id 0x60030008] let    AddressTag(ByVal Variant)\n"
             "  25 [id 0x60030008] get    AddressTag() As Variant\n"
             "  26 [id 0x60030009] method Update() As Boolean\n",
             "class clsCAddressColl {37E22F0D-49D8-4550-BF9D-46196BF3AC84} flags 0xb progid Tessadeck.clsCAddressColl\n"
             "interface _clsCAddressColl {369A11F6-5A89-4F81-9616-23D5BD78CAE3} flags 0x11d0\n",
             "  13 [id 0x60030003] get    Item(ByVal vlIndex As Variant) As _clsCAddress\n",
             "  15 [id 0x60030004] method Add(ByRef roCAddress As _clsCAddress) As Boolean\n",
             "class clsCPhone {8ABF925B-6794-426F-B4ED-11E3192877FE} flags 0xb progid Tessadeck.clsCPhone\n"
             "interface _clsCPhone {DE79A95C-7669-462E-A474-B56FADBEE553} flags 0x11d0\n"
             "   8 [id 0x60030000] let    PhoneNum(ByVal Variant)\n"
             "   9 [id 0x60030000] get    PhoneNum() As Variant\n"
             "  10 [id 0x60030001] let    PhoneID(ByVal Variant)\n"
             "  11 [id 0x60030001] get    PhoneID() As Variant\n"
             "  12 [id 0x60030002] let    ContactID(ByVal Variant)\n"
             "  13 [id 0x60030002] get    ContactID() As Variant\n"
             "  14 [id 0x60030003] let    PhoneTagID(ByVal Variant)\n"
             "  15 [id 0x60030003] get    PhoneTagID() As Variant\n"
             "  16 [id 0x60030004] let    PhoneTag(ByVal Variant)\n"
             "  17 [id 0x60030004] get    PhoneTag() As Variant\n"
             "  18 [id 0x60030005] method Update() As Boolean\n",
             "class clsCPhoneColl {26B15242-5007-4CDB-9F77-ED7692EA870C} flags 0xb progid Tessadeck.clsCPhoneColl\n"
             "interface _clsCPhoneColl {3CD80F40-7550-4FDD-B567-39F5AAC5DA23} flags 0x11d0\n",
             "  15 [id 0x60030004] method Add(ByRef roCPhones As _clsCPhone) As Boolean\n",
         }) {
        // The failing block is printed in full.
        EXPECT_NE(listed.output.find(line), std::string::npos) << line;
    }
    // The private classes are not in the type library.
    for (const char* name : {"clsContacts", "clsContactOpts", "clsAddresses ", "clsPhones", "clsEmails", "clsCategoryTags",
                             "clsEmailTags"})
        EXPECT_EQ(listed.output.find(std::string("class ") + name), std::string::npos) << name;
}

}  // namespace
