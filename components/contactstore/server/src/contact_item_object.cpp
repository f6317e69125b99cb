// A contact item's properties are data: the store's property table (contactstore/properties.hpp)
// lists them once for name lookup, the vCard mapping and the Find index. Declaring them again
// as COM_INTERFACE members would mean two accessors per property written out by hand, a second
// list that could drift from the table. So the item's dispatch is built from the table instead:
// its type description (what GetIDsOfNames resolves and `regsvr --list` prints) holds the
// interface's declared members (Save, EntryID) followed by a get and a let accessor per
// property, each with a thunk generated per table row, and com::Object's Invoke dispatches
// through that description as through a declared one. Only the declared members
// have vtable entries; the properties are reached by name, which is how every caller of the
// object model reaches them.

#include "contact_item_object.hpp"

#include <utility>

#include "com/object.hpp"
#include "contactstore/folder.hpp"
#include "contactstore/properties.hpp"

namespace contactstore::server {
namespace {

class ContactItemObject final : public com::Object<ContactItemObject, outlook::_ContactItem> {
public:
    ContactItemObject(ContactItem item, std::shared_ptr<SavedFiles> saved)
        : item_(std::move(item)), saved_(std::move(saved)) {}
    // A new item of `folder`, made in place rather than moved in: an item is large.
    ContactItemObject(Folder& folder, std::shared_ptr<SavedFiles> saved)
        : item_(folder.addItem()), saved_(std::move(saved)) {}

    void Save() override {
        item_.save();
        if (saved_) saved_->insert(item_.fileName());
    }
    // The item's file name: unique in its folder and kept by every later save.
    std::string get_EntryID() override { return item_.fileName(); }

    const com::InterfaceInfo* GetTypeInfo() override { return &contactItemTypeInfo(); }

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
    std::shared_ptr<SavedFiles> saved_;  // of the Items object the item came from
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
    const std::string type = p.kind == PropertyKind::Number ? "Long" : "String";
    info.members.push_back({.name = std::string(p.name), .kind = com::InvokeKind::PropertyGet, .resultType = type,
                            .thunk = &getProperty<I>});
    // The assigned value is unnamed.
    info.members.push_back({.name = std::string(p.name), .kind = com::InvokeKind::PropertyLet,
                            .params = {com::ParamInfo{type, "", false}}, .thunk = &letProperty<I>});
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

com::ComPtr<outlook::_ContactItem> makeContactItemObject(ContactItem item, std::shared_ptr<SavedFiles> saved) {
    return com::make<ContactItemObject>(std::move(item), std::move(saved))->self();
}

com::ComPtr<outlook::_ContactItem> makeNewContactItemObject(Folder& folder, std::shared_ptr<SavedFiles> saved) {
    return com::make<ContactItemObject>(folder, std::move(saved))->self();
}

}  // namespace contactstore::server
