#include "com/typeinfo.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

constexpr DispId kFirstSequentialId = 0x60030000;

// Names are folded and compared eight bytes at a time: a dispatch look-up happens on every
// late-bound call, and member names run to a dozen characters or more.

uint64_t load8(const char* p) noexcept {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A name of `n` bytes, 0 < n < 8, as one word, each byte in a lane of its own (some twice), so
// two such names of one size are equal exactly when their words are, and folding the word
// folds the name. Fixed-size loads only: a call of memcpy would cost more than the name.
uint64_t shortWord(const char* p, size_t n) noexcept {
    if (n >= 4) {
        uint32_t head, tail;  // overlapping when n < 8
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        return head | uint64_t{tail} << 32;
    }
    const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    return byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
}

// Calls `f` with the words of the name of `n` bytes at `p`: whole words from the start, the
// last one overlapping its neighbour when `n` is no multiple of 8 (a short name: one word).
template <class F>
[[gnu::always_inline]] inline void forEachWord(const char* p, size_t n, F&& f) {
    if (n < 8) {
        if (n != 0) f(shortWord(p, n), size_t{0});
        return;
    }
    size_t i = 0;
    for (; i + 8 <= n; i += 8) f(load8(p + i), i);
    if (i < n) f(load8(p + n - 8), n - 8);
}

// The word with each byte 'A'..'Z' lower-cased, as lowerAscii does byte by byte; every other
// byte (non-ASCII ones included) unchanged.
uint64_t foldWord(uint64_t w) noexcept {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    const uint64_t low7 = w & ~kHigh;  // each byte below 0x80, so the sums below carry into no neighbour
    const uint64_t atLeastA = low7 + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'Z' - 1);
    const uint64_t upper = atLeastA & ~pastZ & ~w & kHigh;  // an ASCII byte in 'A'..'Z'
    return w | (upper >> 2);                                // 0x80 >> 2 is the case bit 0x20
}

// A hash of the name with ASCII letters lower-cased, so a name and its folded form hash alike.
uint32_t foldedHash(std::string_view name) noexcept {
    uint64_t h = 0x9E3779B97F4A7C15u ^ name.size();
    forEachWord(name.data(), name.size(), [&](uint64_t w, size_t) {
        h = (h ^ foldWord(w)) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 29;
    });
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// Whether `name` folded is `folded` (already folded, of the same size).
bool foldedEquals(std::string_view folded, std::string_view name) noexcept {
    if (name.size() < 8) return name.empty() || foldWord(shortWord(name.data(), name.size())) == shortWord(folded.data(), name.size());
    bool equal = true;
    forEachWord(name.data(), name.size(), [&](uint64_t w, size_t at) { equal = equal && foldWord(w) == load8(folded.data() + at); });
    return equal;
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
    for (; names_[i].at != kNoName; i = (i + 1) & mask) {
        const NameEntry& e = names_[i];
        if (e.hash == hash && e.size == name.size() &&
            foldedEquals(std::string_view(foldedNames_).substr(e.at, e.size), name)) {
            break;
        }
    }
    return i;
}

DispId InterfaceInfo::idOf(std::string_view name) const {
    if (!names_.empty()) {
        const NameEntry& e = names_[nameSlot(name, foldedHash(name))];
        return e.at == kNoName ? DISPID_UNKNOWN : e.id;
    }
    for (const auto& m : members) {
        if (sameName(m.name, name)) return m.dispId;
    }
    return DISPID_UNKNOWN;
}

const MemberInfo* InterfaceInfo::find(DispId id, InvokeKind kind) const {
    if (!memberAt_.empty()) {
        const uint32_t row = idSlot(id, idCount_);
        const uint32_t column = kindColumn(kind);
        if (row == UINT32_MAX || column == UINT32_MAX) return nullptr;
        const uint32_t at = memberAt_[row * 4 + column];
        return at == 0 ? nullptr : &members[at - 1];
    }
    for (const auto& m : members) {
        if (m.dispId == id && m.kind == kind) return &m;
    }
    return nullptr;
}

void InterfaceInfo::assignDispIds() {
    size_t capacity = 8;
    while (capacity < members.size() * 2) capacity *= 2;
    names_.assign(capacity, NameEntry{});
    foldedNames_.clear();
    DispId next = kFirstSequentialId;
    for (MemberInfo& m : members) {
        const uint32_t hash = foldedHash(m.name);
        NameEntry& entry = names_[nameSlot(m.name, hash)];
        // Accessors of one property share its id: the first namesake's, which answers for the name.
        if (entry.at != kNoName) {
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
        entry = NameEntry{hash, m.dispId, static_cast<uint32_t>(foldedNames_.size()), static_cast<uint32_t>(m.name.size())};
        for (char c : m.name) foldedNames_ += lowerAscii(c);
    }

    idCount_ = static_cast<uint32_t>(next - kFirstSequentialId) + 2;
    memberAt_.assign(static_cast<size_t>(idCount_) * 4, 0);
    for (size_t i = 0; i < members.size(); ++i) {
        const MemberInfo& m = members[i];
        if (const uint32_t column = kindColumn(m.kind); column != UINT32_MAX) {
            uint32_t& at = memberAt_[idSlot(m.dispId, idCount_) * 4 + column];
            if (at == 0) at = static_cast<uint32_t>(i + 1);  // the first of a kind answers, as the walk did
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
