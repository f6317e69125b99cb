#include "com/typeinfo.hpp"

#include <cstdio>

namespace com {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* kindText(InvokeKind k) {
    switch (k) {
        case InvokeKind::Method: return "method";
        case InvokeKind::PropertyGet: return "get";
        case InvokeKind::PropertyLet: return "let";
        case InvokeKind::PropertySet: return "set";
    }
    return "?";
}
}  // namespace

bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

namespace {

// Names of members are short: folded into a small buffer, so a look-up allocates nothing.
template <class F>
decltype(auto) withFoldedName(std::string_view name, F&& use) {
    char buffer[64];
    if (name.size() > sizeof buffer) {
        std::string folded(name);
        for (char& c : folded) c = lowerAscii(c);
        return use(std::string_view(folded));
    }
    for (size_t i = 0; i < name.size(); ++i) buffer[i] = lowerAscii(name[i]);
    return use(std::string_view(buffer, name.size()));
}

uint64_t idAndKind(DispId id, InvokeKind kind) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 16) | static_cast<uint16_t>(kind);
}

}  // namespace

DispId InterfaceInfo::idOf(std::string_view name) const {
    if (!idsByName_.empty()) {
        return withFoldedName(name, [&](std::string_view folded) {
            const auto it = idsByName_.find(folded);
            return it == idsByName_.end() ? DISPID_UNKNOWN : it->second;
        });
    }
    for (const auto& m : members) {
        if (sameName(m.name, name)) return m.dispId;
    }
    return DISPID_UNKNOWN;
}

const MemberInfo* InterfaceInfo::find(DispId id, InvokeKind kind) const {
    if (!membersById_.empty()) {
        const auto it = membersById_.find(idAndKind(id, kind));
        return it == membersById_.end() ? nullptr : &members[it->second];
    }
    for (const auto& m : members) {
        if (m.dispId == id && m.kind == kind) return &m;
    }
    return nullptr;
}

void InterfaceInfo::assignDispIds() {
    DispId next = 0x60030000;
    for (size_t i = 0; i < members.size(); ++i) {
        MemberInfo& m = members[i];
        // Accessors of one property share its id: take the id of an earlier namesake.
        bool shared = false;
        for (size_t j = 0; j < i; ++j) {
            if (sameName(members[j].name, m.name)) {
                m.dispId = members[j].dispId;
                shared = true;
                break;
            }
        }
        if (shared) continue;
        if ((m.flags & kMemberNewEnum) == kMemberNewEnum) {
            m.dispId = DISPID_NEWENUM;
        } else if (m.flags & kMemberDefault) {
            m.dispId = DISPID_VALUE;
        } else {
            m.dispId = next++;
        }
    }
    idsByName_.clear();
    membersById_.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        const MemberInfo& m = members[i];
        withFoldedName(m.name, [&](std::string_view folded) { idsByName_.try_emplace(std::string(folded), m.dispId); });
        membersById_.try_emplace(idAndKind(m.dispId, m.kind), i);  // the first of a kind answers, as the walk did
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
