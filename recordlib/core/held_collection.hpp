#pragma once
// The members of a collection class that only keep what they are given: RefreshFilter and
// SortOrder (SQL fragments for trusted callers, stored and returned), Count, Item (by position
// or key) and NewEnum (a snapshot) of the items held in items_. Each appends its label
// (Impl::heldLabels()) to errors, NewEnum excepted.
//
//   class CardDeckImpl final : public HeldCollection<CardDeckImpl, _clsLyrCardColl, _clsLyrCard> { ... };

#include <string>
#include <string_view>
#include <type_traits>

#include "com/object.hpp"
#include "table_decl.hpp"
#include "vb/collection.hpp"
#include "vb/error.hpp"

namespace tessadeck {

using frame::HeldLabels;

// What a collection holds: its items, in order and under their keys, and the RefreshFilter and
// SortOrder its reads go by.
struct HeldItems {
    vb::Collection held;
    std::string filter;
    std::string sort;
};

// RefreshFilter and SortOrder for a collection whose interface lacks them (the tenant kinds'):
// declared here for it, they override alike in every collection.
class FilterMembers {
public:
    virtual std::string get_RefreshFilter() = 0;
    virtual void let_RefreshFilter(const std::string& vsRefreshFilter) = 0;
    virtual std::string get_SortOrder() = 0;
    virtual void let_SortOrder(const std::string& vsSortOrder) = 0;

protected:
    ~FilterMembers() = default;
};
struct NoFilterMembers {};

template <class Impl, class Iface, class ItemIface, class ItemIndex = const vb::Variant&, class... Others>
class HeldCollection
    : public com::Object<Impl, Iface, Others...>,
      public std::conditional_t<requires(Iface& i) { i.get_RefreshFilter(); }, NoFilterMembers, FilterMembers> {
public:
    std::string get_RefreshFilter() override {
        return vb::trapped(Impl::heldLabels().refreshFilter, [&] { return items_.filter; });
    }
    void let_RefreshFilter(const std::string& vsRefreshFilter) override {
        vb::trapped(Impl::heldLabels().refreshFilter, [&] { items_.filter = vsRefreshFilter; });
    }
    std::string get_SortOrder() override {
        return vb::trapped(Impl::heldLabels().sortOrder, [&] { return items_.sort; });
    }
    void let_SortOrder(const std::string& vsSortOrder) override {
        vb::trapped(Impl::heldLabels().sortOrder, [&] { items_.sort = vsSortOrder; });
    }
    int32_t get_Count() override {
        return vb::trapped(Impl::heldLabels().count, [&] { return items_.held.Count(); });
    }
    com::ComPtr<ItemIface> get_Item(ItemIndex vlIndex) override {
        return vb::trapped(Impl::heldLabels().item, [&] {
            return com::ComPtr<com::IDispatch>(items_.held.Item(vlIndex).object()).template as<ItemIface>();
        });
    }
    com::ComPtr<com::IEnumVariant> get_NewEnum() override { return com::make<com::SnapshotEnum>(items_.held.Items()); }

protected:
    HeldItems items_;
};

}  // namespace tessadeck
