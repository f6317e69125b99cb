#pragma once
// Descriptions of interfaces and members: what late binding looks names up in and what
// `regsvr --list` prints. Built from the one member declaration of each interface
// (com/declare.hpp), so vtable order, dispatch and the listing cannot drift apart.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/unknown.hpp"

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

    // Dispatch id of a name (letter case ignored); DISPID_UNKNOWN when absent.
    DispId idOf(std::string_view name) const;
    // The member with this id and kind; null when absent.
    const MemberInfo* find(DispId id, InvokeKind kind) const;
    // Gives dispatch ids in declaration order: one per distinct name (0x60030000 upward),
    // 0 for the default member, -4 for the enumerator, and indexes the members by name and by
    // id for idOf and find. Called once by the declaration, after the last member is added.
    void assignDispIds();

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Made by assignDispIds: the id of each name (ASCII letters lower-cased), and each
    // member's position by id and kind. Empty before, when idOf and find walk the members.
    std::unordered_map<std::string, DispId, NameHash, std::equal_to<>> idsByName_;
    std::unordered_map<uint64_t, size_t> membersById_;
};

// Compares names as the runtime does (ASCII letters without regard to case).
bool sameName(std::string_view a, std::string_view b) noexcept;

// One printable line per member: "slot [id] kind name(params) As result", a named parameter as
// "ByVal name As Type" (led by "Optional " when it may be left out), an unnamed one as
// "ByVal Type".
std::string describe(const InterfaceInfo& info);

}  // namespace com
