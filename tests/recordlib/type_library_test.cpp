// The type library lists every public class with its identities, flags and members in order.

#include <gtest/gtest.h>

#include "library.hpp"
#include "tessadeck/tessadeck.hpp"

namespace {

// Each expected line is searched for whole in the listing, so it pins a class's identifiers, flags
// and program id, or a method's full signature with its ByVal, ByRef and Optional markings.
TEST(TypeLibrary, ListsTheClassesWithTheirIdentitiesAndMemberOrder) {
    const std::string listing = com::describe(tessadeck::typeLibrary());
    for (const char* line : {
             "library Tessadeck {058113AE-21E8-413D-861A-C2C31646E2BD} version 1.0 lcid 0x409",
             "class clsMYOBConn {8F2906EB-87A5-4C0D-8B87-41A56D88ED9E} flags 0x2 progid Tessadeck.clsMYOBConn",
             "interface _clsMYOBConn {E021AD9D-D436-4709-A40B-49603CD103EC}",
             "class clsCardsColl {1CE893DD-8F18-445C-9555-57F91712F6F8} flags 0xb progid Tessadeck.clsCardsColl",
             "class clsInitClients {5015642D-5E98-48E5-8DEF-28A482F334D4} flags 0xb progid Tessadeck.clsInitClients",
             "interface _clsDataFileInformationColl {9AC0C781-155B-40E7-AA17-5D3B13E463D4}",
             // parameters that may be left out are marked
             "method ExecDSNActionSQL(ByVal vsQuery As String, Optional ByRef rlRecs As Variant) As Boolean",
             "method ExecDSNSQL(ByVal vsQuery As String, ByRef roResults As Recordset) As Long",
             "method Add(Optional ByRef sKey As Variant) As _clsAOClients",
         }) {
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n--- in ---\n" << listing;
    }
}

TEST(TypeLibrary, RecordMembersFollowTheColumnOrder) {
    const com::InterfaceInfo& cards = _clsCards::typeInfo();
    // Two leading members, 38 column members and a final Update give 41 for cards: the columns run
    // from index 2 to 39 in column order, and Update sits at 40.
    ASSERT_EQ(cards.members.size(), 2u + 38u + 1u);
    EXPECT_EQ(cards.members[0].name, "mbLoading");
    EXPECT_EQ(cards.members[2].name, "CardRecordID");
    EXPECT_EQ(cards.members[2].kind, com::InvokeKind::PropertyLet);
    EXPECT_EQ(cards.members[3].kind, com::InvokeKind::PropertyGet);
    EXPECT_EQ(cards.members[39].name, "ChangeControl");
    EXPECT_EQ(cards.members[40].name, "Update");
    EXPECT_EQ(_clsAddress::typeInfo().members.size(), 2u + 42u + 1u);
    EXPECT_EQ(_clsDataFileInformation::typeInfo().members.size(), 2u + 48u + 1u);

    const com::InterfaceInfo& coll = _clsCardsColl::typeInfo();
    std::vector<std::string> names;
    for (const auto& m : coll.members) names.push_back(m.name);
    // Property Get and Let of one name are separate members, which is why RefreshFilter and
    // SortOrder each appear twice.
    EXPECT_EQ(names, (std::vector<std::string>{"RefreshFilter", "RefreshFilter", "SortOrder", "SortOrder", "Count",
                                               "Item", "NewEnum", "Add", "Refresh", "Remove"}));
    // Item and NewEnum carry the reserved default-member and enumerator dispatch ids, and Add's
    // first parameter must be passed by reference.
    EXPECT_EQ(coll.members[5].dispId, com::DISPID_VALUE);
    EXPECT_EQ(coll.members[6].dispId, com::DISPID_NEWENUM);
    EXPECT_EQ(coll.members[7].params.at(0).name, "roCards");
    EXPECT_TRUE(coll.members[7].params.at(0).byRef);
}

}  // namespace
