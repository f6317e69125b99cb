// A contact item's properties are data: the store's property table (contactstore/properties.hpp)
// lists them once for name lookup, the vCard mapping and the Find index. Declaring them again
// as COM_INTERFACE members would mean two accessors per property written out by hand, a second
// list that could drift from the table. So the item's dispatch is built from the table instead:
// its type description (what GetIDsOfNames resolves and `regsvr --list` prints) holds the
// interface's declared members (Save) followed by a get and a let accessor per property, each
// with a thunk generated per table row, and Invoke dispatches through that description exactly
// as com::Object does through a declared one. Only Save has a vtable entry; the properties are
// reached by name, which is how every caller of the object model reaches them.

#include "contact_item_object.hpp"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "com/object.hpp"
#include "contactstore/folder.hpp"
#include "contactstore/properties.hpp"

namespace contactstore::server {
namespace {

// The dispatch ids of the item's names, as the type description gives them, in a table that a
// caller's usual spelling finds with a few characters hashed and one exact comparison: every
// property set or read by name goes through it. Other spellings (letter case) are compared
// as the type description compares them.
class NameIds {
public:
    explicit NameIds(const com::InterfaceInfo& info) {
        std::size_t capacity = 16;
        while (capacity < info.members.size() * 4) capacity *= 2;
        slots_.resize(capacity);
        for (const com::MemberInfo& m : info.members) {
            const uint32_t hash = hashOf(m.name);
            std::size_t i = hash & (capacity - 1);
            bool known = false;
            for (; slots_[i].used; i = (i + 1) & (capacity - 1)) {
                if (slots_[i].hash == hash && com::sameName(slots_[i].name, m.name)) {
                    known = true;
                    break;
                }
            }
            if (!known) slots_[i] = Slot{true, hash, info.idOf(m.name), m.name};
        }
    }

    com::DispId idOf(std::string_view name) const {
        const uint32_t hash = hashOf(name);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.hash != hash || s.name.size() != name.size()) continue;
            if (std::memcmp(s.name.data(), name.data(), name.size()) == 0 || com::sameName(s.name, name)) return s.id;
        }
        return com::DISPID_UNKNOWN;
    }

private:
    struct Slot {
        bool used = false;
        uint32_t hash = 0;
        com::DispId id = com::DISPID_UNKNOWN;
        std::string name;
    };

    static uint32_t lower(char c) {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // The length and a few letters, case folded: enough to tell the item's names apart.
    static uint32_t hashOf(std::string_view name) {
        const std::size_t n = name.size();
        if (n == 0) return 0;
        uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
        h ^= lower(name[0]) * 0x85EBCA77u;
        h ^= lower(name[n / 2]) * 0xC2B2AE3Du;
        h ^= lower(name[n - 1]) * 0x27D4EB2Fu;
        h ^= lower(name[(n * 3) / 4]) * 0x165667B1u;
        return h ^ (h >> 15);
    }

    std::vector<Slot> slots_;
};

class ContactItemObject final : public com::Object<ContactItemObject, outlook::_ContactItem> {
public:
    explicit ContactItemObject(ContactItem item) : item_(std::move(item)) {}
    // A new item of `folder`, made in place rather than moved in: an item is large.
    explicit ContactItemObject(Folder& folder) : item_(folder.addItem()) {}

    void Save() override { item_.save(); }

    const com::InterfaceInfo* GetTypeInfo() override { return &contactItemTypeInfo(); }
    com::DispId GetIDsOfNames(std::string_view name) override {
        static const NameIds ids(contactItemTypeInfo());
        return ids.idOf(name);
    }
    vb::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<vb::Variant> args) override {
        const com::InterfaceInfo& info = contactItemTypeInfo();
        const com::MemberInfo* m = info.find(id, kind);
        // The same fallbacks as declared interfaces: Set of a value property assigns it, and a
        // call without arguments of a property reads it.
        if (!m && kind == com::InvokeKind::PropertySet) m = info.find(id, com::InvokeKind::PropertyLet);
        if (!m && kind == com::InvokeKind::Method) m = info.find(id, com::InvokeKind::PropertyGet);
        if (!m && kind == com::InvokeKind::PropertyGet) m = info.find(id, com::InvokeKind::Method);
        if (!m) vb::raise(vb::err::NotSupported);
        return m->thunk(static_cast<outlook::_ContactItem*>(this), args);
    }

    vb::Variant read(Property p) const {
        if (propertyInfo(p).kind == PropertyKind::Number) return vb::Variant(item_.getNumber(p));
        return vb::Variant(item_.get(p));
    }

    // Numbers take what a Long assignment takes (a number is rounded, text must be a whole
    // number); text properties take any value's text form, Null raising 94.
    void write(Property p, const vb::Variant& value) {
        if (propertyInfo(p).kind == PropertyKind::Number && !value.isString()) {
            item_.setNumber(p, value.toLong());
        } else {
            item_.set(p, value.toString());
        }
    }

    static ContactItemObject* from(com::IDispatch* self) {
        return static_cast<ContactItemObject*>(static_cast<outlook::_ContactItem*>(self));
    }

private:
    ContactItem item_;
};

constexpr int32_t kWrongArgumentCount = 450;
// Type flags of an interface reached through IDispatch only (dispatchable, not dual).
constexpr uint16_t kDispatchOnlyInterfaceFlags = 0x1000;

template <std::size_t I>
vb::Variant getProperty(com::IDispatch* self, std::span<vb::Variant> args) {
    if (!args.empty()) vb::raise(kWrongArgumentCount);
    return ContactItemObject::from(self)->read(static_cast<Property>(I));
}

template <std::size_t I>
vb::Variant letProperty(com::IDispatch* self, std::span<vb::Variant> args) {
    if (args.size() != 1) vb::raise(kWrongArgumentCount);
    ContactItemObject::from(self)->write(static_cast<Property>(I), args[0]);
    return {};
}

template <std::size_t I>
void describeProperty(com::InterfaceInfo& info) {
    const PropertyInfo& p = allProperties()[I];
    const bool number = p.kind == PropertyKind::Number;
    const std::string type = number ? "Long" : "String";

    com::MemberInfo get;
    get.name = std::string(p.name);
    get.kind = com::InvokeKind::PropertyGet;
    get.resultType = type;
    get.thunk = &getProperty<I>;
    info.members.push_back(get);

    com::MemberInfo let;
    let.name = std::string(p.name);
    let.kind = com::InvokeKind::PropertyLet;
    let.params.push_back(com::ParamInfo{type, "", false});  // the assigned value is unnamed
    let.thunk = &letProperty<I>;
    info.members.push_back(let);
}

template <std::size_t... I>
void describeProperties(com::InterfaceInfo& info, std::index_sequence<I...>) {
    (describeProperty<I>(info), ...);
}

}  // namespace

const com::InterfaceInfo& contactItemTypeInfo() {
    static const com::InterfaceInfo described = [] {
        com::InterfaceInfo info = outlook::_ContactItem::typeInfo();
        // Dispatch-only beyond the declared members: not dual, so no caller expects the
        // property accessors in the vtable.
        info.typeFlags = kDispatchOnlyInterfaceFlags;
        describeProperties(info, std::make_index_sequence<kPropertyCount>{});
        info.assignDispIds();
        return info;
    }();
    return described;
}

com::ComPtr<outlook::_ContactItem> makeContactItemObject(ContactItem item) {
    return com::make<ContactItemObject>(std::move(item))->self();
}

com::ComPtr<outlook::_ContactItem> makeNewContactItemObject(Folder& folder) {
    return com::make<ContactItemObject>(folder)->self();
}

}  // namespace contactstore::server
