#pragma once
// Descriptions of interfaces and members: what late binding looks names up in and what
// `regsvr --list` prints. Built from the one member declaration of each interface
// (com/declare.hpp), so vtable order, dispatch and the listing cannot drift apart.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/unknown.hpp"
#include "vb/variant.hpp"

namespace com {

// Member flags, as declarations spell them (NONE, DEFAULT, HIDDEN, NEWENUM).
enum MemberFlags : uint32_t {
    kMemberNone = 0,
    kMemberDefault = 1,   // dispatch id 0, the default member
    kMemberHidden = 2,    // hidden from browsers
    kMemberNewEnum = 6,   // dispatch id -4, hidden: the enumerator
};

// Interface type flags (hidden, dual, non-extensible, automation-compatible, dispatchable).
inline constexpr uint16_t kDualInterfaceFlags = 0x11d0;
// Class type flags.
inline constexpr uint32_t kClassCreatable = 0x2;
inline constexpr uint32_t kClassAppObjectPredeclared = 0xb;

struct ParamInfo {
    std::string type;  // "String", "Long", "Variant", "_clsCards" ...
    std::string name;  // as declared; "" for the value of a property assignment (unnamed)
    bool byRef = false;
    bool optional = false;  // may be left out (a Variant; it then holds Missing)
};

using Thunk = vb::Variant (*)(IDispatch* self, std::span<vb::Variant> args);

struct MemberInfo {
    std::string name;
    InvokeKind kind = InvokeKind::Method;
    DispId dispId = 0;
    uint32_t flags = kMemberNone;
    std::string resultType;  // "" for none
    std::vector<ParamInfo> params;
    Thunk thunk = nullptr;
    bool hidden() const { return (flags & kMemberHidden) != 0; }
};

struct InterfaceInfo {
    std::string name;
    GUID iid;
    uint16_t typeFlags = kDualInterfaceFlags;
    std::vector<MemberInfo> members;  // vtable order after IUnknown's and IDispatch's entries

    // Dispatch id of a name (ASCII letters without regard to case); DISPID_UNKNOWN when absent.
    DispId idOf(std::string_view name) const;
    // The member with this id and kind, the first one declared answering; null when absent.
    const MemberInfo* find(DispId id, InvokeKind kind) const;
    // Gives dispatch ids in declaration order: one per distinct name (0x60030000 upward),
    // 0 for the default member, -4 for the enumerator, and indexes the members by name and by
    // id. Called by the declaration after the last member is added (and again after members are
    // added to a copy); idOf and find know only the members indexed so far.
    void assignDispIds();

private:
    static constexpr uint32_t kNoName = UINT32_MAX;
    // One entry of the name index, an open-addressed table: a look-up reads one or two
    // adjacent entries and the name of the member they point at. A dispatch look-up happens on
    // every late-bound call; the index saves 2.6% of a transfer's instructions per card against
    // a walk over the members, which the tests keep as its oracle.
    struct NameEntry {
        uint32_t hash = 0;
        DispId id = DISPID_UNKNOWN;
        uint32_t member = kNoName;  // the first member of the name; kNoName: a free entry
    };

    // The slot of `name` (whose folded hash is `hash`) in names_, or the free slot where it
    // would go. names_ must not be empty.
    size_t nameSlot(std::string_view name, uint32_t hash) const;

    // Made by assignDispIds; empty before. The table's size is a power of two and at least
    // twice the number of members.
    std::vector<NameEntry> names_;
    // The member answering each (id, kind): position + 1, 0 for none, at
    // [idSlot(id) * 4 + kind's bit number]. Ids are dense by construction: 0, -4, and
    // 0x60030000 + n for n below idCount_ - 2.
    std::vector<uint32_t> memberAt_;
    uint32_t idCount_ = 0;
};

// One printable line per member: "slot [id] kind name(params) As result", a named parameter as
// "ByVal name As Type" ("Optional " first when it may be left out), an unnamed one as "ByVal Type".
std::string describe(const InterfaceInfo& info);

}  // namespace com
