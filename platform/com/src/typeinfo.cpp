#include "com/typeinfo.hpp"

#include <cstdio>

#include "vb/ascii.hpp"

namespace com {

namespace {

const char* kindText(InvokeKind k) {
    switch (k) {
        case InvokeKind::Method: return "method";
        case InvokeKind::PropertyGet: return "get";
        case InvokeKind::PropertyLet: return "let";
        case InvokeKind::PropertySet: return "set";
    }
    return "?";
}

constexpr DispId kFirstSequentialId = 0x60030000;

// A hash of the name with ASCII letters lower-cased, so every spelling hashes alike: its length and
// three of its letters, which tell apart nearly all names of one interface; the comparison settles the rest.
uint32_t foldedHash(std::string_view name) noexcept {
    if (name.empty()) return 0;
    const auto letter = [&](size_t i) { return uint32_t{static_cast<unsigned char>(vb::ascii::toLower(name[i]))}; };
    return static_cast<uint32_t>(name.size()) * 0x9E3779B1u ^ letter(0) << 16 ^ letter(name.size() / 2) << 8 ^
           letter(name.size() - 1);
}

// The row of an id in the member table; UINT32_MAX for an id no member can have.
uint32_t idSlot(DispId id, uint32_t idCount) noexcept {
    if (id == DISPID_VALUE) return 0;
    if (id == DISPID_NEWENUM) return 1;
    const uint32_t n = static_cast<uint32_t>(id) - static_cast<uint32_t>(kFirstSequentialId);
    return n < idCount - 2 ? n + 2 : UINT32_MAX;
}

// The column of a kind: its bit number; UINT32_MAX for a value that is not one of the four.
uint32_t kindColumn(InvokeKind kind) noexcept {
    switch (kind) {
        case InvokeKind::Method: return 0;
        case InvokeKind::PropertyGet: return 1;
        case InvokeKind::PropertyLet: return 2;
        case InvokeKind::PropertySet: return 3;
    }
    return UINT32_MAX;
}

}  // namespace

size_t InterfaceInfo::nameSlot(std::string_view name, uint32_t hash) const {
    const size_t mask = names_.size() - 1;
    size_t i = hash & mask;
    for (; names_[i].member != kNoName; i = (i + 1) & mask) {
        const NameEntry& e = names_[i];
        if (e.hash == hash && vb::ascii::equalsIgnoringCase(members[e.member].name, name)) break;
    }
    return i;
}

DispId InterfaceInfo::idOf(std::string_view name) const {
    if (names_.empty()) return DISPID_UNKNOWN;
    const NameEntry& e = names_[nameSlot(name, foldedHash(name))];
    return e.member == kNoName ? DISPID_UNKNOWN : e.id;
}

const MemberInfo* InterfaceInfo::find(DispId id, InvokeKind kind) const {
    if (memberAt_.empty()) return nullptr;
    const uint32_t row = idSlot(id, idCount_);
    const uint32_t column = kindColumn(kind);
    if (row == UINT32_MAX || column == UINT32_MAX) return nullptr;
    const uint32_t at = memberAt_[row * 4 + column];
    return at == 0 ? nullptr : &members[at - 1];
}

void InterfaceInfo::assignDispIds() {
    size_t capacity = 8;
    while (capacity < members.size() * 2) capacity *= 2;
    names_.assign(capacity, NameEntry{});
    DispId next = kFirstSequentialId;
    for (size_t i = 0; i < members.size(); ++i) {
        MemberInfo& m = members[i];
        const uint32_t hash = foldedHash(m.name);
        NameEntry& entry = names_[nameSlot(m.name, hash)];
        // Accessors of one property share its id: the first namesake's, which answers for the name.
        if (entry.member != kNoName) {
            m.dispId = entry.id;
            continue;
        }
        if ((m.flags & kMemberNewEnum) == kMemberNewEnum) {
            m.dispId = DISPID_NEWENUM;
        } else if (m.flags & kMemberDefault) {
            m.dispId = DISPID_VALUE;
        } else {
            m.dispId = next++;
        }
        entry = NameEntry{hash, m.dispId, static_cast<uint32_t>(i)};
    }

    idCount_ = static_cast<uint32_t>(next - kFirstSequentialId) + 2;
    memberAt_.assign(static_cast<size_t>(idCount_) * 4, 0);
    for (size_t i = 0; i < members.size(); ++i) {
        const MemberInfo& m = members[i];
        if (const uint32_t column = kindColumn(m.kind); column != UINT32_MAX) {
            uint32_t& at = memberAt_[idSlot(m.dispId, idCount_) * 4 + column];
            if (at == 0) at = static_cast<uint32_t>(i + 1);  // the first of a kind answers
        }
    }
}

std::string describe(const InterfaceInfo& info) {
    std::string out;
    char head[160];
    std::snprintf(head, sizeof head, "interface %s %s flags 0x%x\n", info.name.c_str(), info.iid.toString().c_str(),
                  static_cast<unsigned>(info.typeFlags));
    out += head;
    int slot = 8;  // after IUnknown's three and IDispatch's four entries
    for (const auto& m : info.members) {
        char id[48];
        std::snprintf(id, sizeof id, "  %2d [id 0x%08x] %-6s ", slot++, static_cast<unsigned>(m.dispId), kindText(m.kind));
        out += id;
        out += m.name;
        out += "(";
        for (size_t i = 0; i < m.params.size(); ++i) {
            if (i) out += ", ";
            if (m.params[i].optional) out += "Optional ";
            out += m.params[i].byRef ? "ByRef " : "ByVal ";
            if (m.params[i].name.empty()) {
                out += m.params[i].type;  // an unnamed value
            } else {
                out += m.params[i].name + " As " + m.params[i].type;
            }
        }
        out += ")";
        if (!m.resultType.empty()) out += " As " + m.resultType;
        if (m.hidden()) out += " [hidden]";
        if (m.dispId == DISPID_VALUE) out += " [default]";
        out += "\n";
    }
    return out;
}

}  // namespace com
