// Look-ups of an interface description: idOf (name -> dispatch id) and find (id and kind ->
// member) answer exactly what a walk over the members in order answers (the index's oracle),
// for every id, kind and spelling, once the description is indexed and after it is extended
// and indexed again.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "com/typeinfo.hpp"
#include "vb/ascii.hpp"

namespace {

using com::DispId;
using com::InterfaceInfo;
using com::InvokeKind;
using com::MemberInfo;

MemberInfo member(std::string name, InvokeKind kind, uint32_t flags = com::kMemberNone) {
    MemberInfo m;
    m.name = std::move(name);
    m.kind = kind;
    m.flags = flags;
    return m;
}

// What a walk over the members answers: the first member of that id and kind.
const MemberInfo* walkFind(const InterfaceInfo& info, DispId id, InvokeKind kind) {
    for (const auto& m : info.members) {
        if (m.dispId == id && m.kind == kind) return &m;
    }
    return nullptr;
}
DispId walkIdOf(const InterfaceInfo& info, std::string_view name) {
    for (const auto& m : info.members) {
        if (vb::ascii::equalsIgnoringCase(m.name, name)) return m.dispId;
    }
    return com::DISPID_UNKNOWN;
}

// Names to ask for: each member's name as declared, upper- and lower-cased, and near misses.
std::vector<std::string> spellings(const InterfaceInfo& info) {
    std::vector<std::string> out = {"", "x", "NoSuchMember", "Ä", "ä", std::string(200, 'q')};
    for (const auto& m : info.members) {
        const std::string upper = vb::ascii::toUpper(m.name), lower = vb::ascii::toLower(m.name);
        out.insert(out.end(), {m.name, upper, lower, m.name + "x", m.name.substr(1), "x" + m.name.substr(1)});
        if (!m.name.empty()) out.push_back(m.name.substr(0, m.name.size() - 1));
    }
    return out;
}

// Ids to ask for: every id a member has, the ids around the sequential range, and strays.
std::vector<DispId> ids(const InterfaceInfo& info) {
    std::vector<DispId> out = {0, 1, -1, -4, -3, -5, 0x60030000, 0x6002FFFF, INT_MIN, INT_MAX};
    DispId highest = 0x60030000;
    for (const auto& m : info.members) {
        out.push_back(m.dispId);
        if (m.dispId > highest) highest = m.dispId;
    }
    out.insert(out.end(), {highest + 1, highest + 2, highest + 1000});
    return out;
}

void expectLookUpsMatchTheWalk(const InterfaceInfo& info, const char* stage) {
    const InvokeKind kinds[] = {InvokeKind::Method, InvokeKind::PropertyGet, InvokeKind::PropertyLet,
                                InvokeKind::PropertySet, static_cast<InvokeKind>(0), static_cast<InvokeKind>(3),
                                static_cast<InvokeKind>(16)};
    for (DispId id : ids(info)) {
        for (InvokeKind kind : kinds) {
            EXPECT_EQ(info.find(id, kind), walkFind(info, id, kind))
                << stage << ": id 0x" << std::hex << id << " kind " << static_cast<int>(kind);
        }
    }
    for (const std::string& name : spellings(info)) {
        EXPECT_EQ(info.idOf(name), walkIdOf(info, name)) << stage << ": name '" << name << "'";
    }
}

// Members of every form: property accessors sharing a name in different letter cases, a default
// member, an enumerator, a second member of the same name and kind (the first answers), hidden
// members, a name longer than any buffer and names differing only in a non-ASCII letter.
InterfaceInfo mixedInterface() {
    InterfaceInfo info;
    info.name = "_clsMixed";
    info.members = {
        member("Name", InvokeKind::PropertyGet),
        member("NAME", InvokeKind::PropertyLet),
        member("Item", InvokeKind::PropertyGet, com::kMemberDefault),
        member("item", InvokeKind::PropertyLet),
        member("NewEnum", InvokeKind::PropertyGet, com::kMemberNewEnum),
        member("Sum", InvokeKind::Method),
        member("sum", InvokeKind::Method),
        member("Partner", InvokeKind::PropertyGet),
        member("Partner", InvokeKind::PropertySet),
        member("Secret", InvokeKind::Method, com::kMemberHidden),
        member(std::string(100, 'L') + "ong", InvokeKind::Method),
        member("Äpfel", InvokeKind::PropertyGet),
        member("äpfel", InvokeKind::PropertyGet),
        member("Refresh", InvokeKind::Method),
    };
    return info;
}

TEST(InterfaceLookUps, AnswerAsTheWalkOverTheMembers) {
    InterfaceInfo info = mixedInterface();
    info.assignDispIds();
    expectLookUpsMatchTheWalk(info, "indexed");

    // The ids themselves, as the listing shows them.
    EXPECT_EQ(info.idOf("name"), 0x60030000);
    EXPECT_EQ(info.idOf("ITEM"), com::DISPID_VALUE);
    EXPECT_EQ(info.idOf("newenum"), com::DISPID_NEWENUM);
    EXPECT_EQ(info.idOf("Sum"), 0x60030001);
    EXPECT_EQ(info.idOf("Refresh"), 0x60030007);
    EXPECT_EQ(info.find(0x60030000, InvokeKind::PropertyLet), &info.members[1]);
    EXPECT_EQ(info.find(com::DISPID_VALUE, InvokeKind::PropertyLet), &info.members[3]);
    EXPECT_EQ(info.find(0x60030001, InvokeKind::Method), &info.members[5]);  // the first Sum
    EXPECT_NE(info.idOf("Äpfel"), info.idOf("äpfel"));  // only ASCII letters fold
}

// The way a description built from data grows: a copy of an indexed description, extended by
// many members and indexed again.
TEST(InterfaceLookUps, AnExtendedCopyIndexedAgainFindsOldAndNewMembers) {
    InterfaceInfo base = mixedInterface();
    base.assignDispIds();
    InterfaceInfo info = base;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "Property" + std::to_string(i);
        info.members.push_back(member(name, InvokeKind::PropertyGet));
        info.members.push_back(member(name, InvokeKind::PropertyLet));
    }
    info.assignDispIds();
    expectLookUpsMatchTheWalk(info, "extended");
    expectLookUpsMatchTheWalk(base, "the original after the copy");
    EXPECT_EQ(info.idOf("PROPERTY149"), 0x60030008 + 149);
    EXPECT_EQ(info.find(0x60030008 + 149, InvokeKind::PropertyLet), &info.members.back());
}

// Every byte value, at every place of names of several lengths, is found as the walk finds
// it: only 'A'..'Z' meet their lower-case letters.
TEST(InterfaceLookUps, EveryByteFoldsAsTheByteByByteComparison) {
    for (const size_t length : {1u, 7u, 8u, 9u, 16u, 17u}) {
        InterfaceInfo info;
        info.name = "_clsBytes";
        std::vector<std::string> names;
        for (int byte = 0; byte < 256; ++byte) {
            std::string name(length, 'm');
            name[(static_cast<size_t>(byte) * 5) % length] = static_cast<char>(byte);
            names.push_back(name);
            info.members.push_back(member(name, InvokeKind::Method));
        }
        info.assignDispIds();
        for (const std::string& declared : names) {
            std::string asked = declared;
            for (char& c : asked) c = vb::ascii::toUpper(c) == c ? vb::ascii::toLower(c) : vb::ascii::toUpper(c);
            for (const std::string& name : {declared, asked}) {
                EXPECT_EQ(info.idOf(name), walkIdOf(info, name)) << "length " << length << ": '" << name << "'";
            }
        }
        expectLookUpsMatchTheWalk(info, "bytes");
    }
}

// An empty description, and one whose members are not indexed yet, know no member.
TEST(InterfaceLookUps, AnEmptyOrUnindexedInterfaceFindsNothing) {
    InterfaceInfo empty;
    empty.assignDispIds();
    InterfaceInfo unindexed = mixedInterface();
    for (const InterfaceInfo* info : {&empty, &unindexed}) {
        EXPECT_EQ(info->idOf("Name"), com::DISPID_UNKNOWN);
        EXPECT_EQ(info->find(com::DISPID_VALUE, InvokeKind::PropertyGet), nullptr);
        EXPECT_EQ(info->find(0, InvokeKind::Method), nullptr);
        EXPECT_EQ(info->find(0x60030000, InvokeKind::Method), nullptr);
    }
}

}  // namespace
