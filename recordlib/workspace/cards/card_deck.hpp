#pragma once
// clsLyrCardColl: the card deck. Cards are held under their ContactID as decimal text, in the
// order of adding.
//
//   Add      writes a card's Contacts row (CategoryID1 from its kind text), its options row
//            (identities from its tag texts, falling back to the first tag), its Addresses and
//            Phones rows, reloads the card and holds it; nothing is undone on failure.
//   Refresh  replaces the held cards by one card per Contacts row of RefreshFilter in
//            SortOrder, tag texts derived from the workspace; hourglass while it runs.
//   Remove   deletes a contact's Addresses, Phones, ContactOpts and Contacts rows, then drops
//            its card (the number must pass the strict numeric test).
// Every member but NewEnum appends its label to errors. Members that yield hold a reference
// to their own object. RefreshFilter and SortOrder are SQL fragments for trusted callers.

#include <string>

#include "card_kinds.hpp"
#include "com/object.hpp"
#include "table_connection.hpp"
#include "tessadeck/workspace_cards.hpp"
#include "vb/collection.hpp"

namespace tessadeck::workspace {

class CardDeckImpl final : public com::Object<CardDeckImpl, _clsLyrCardColl> {
public:
    std::string get_Tag() override;
    void let_Tag(const std::string& vsTag) override;
    std::string get_RefreshFilter() override;
    void let_RefreshFilter(const std::string& vsRefreshFilter) override;
    std::string get_SortOrder() override;
    void let_SortOrder(const std::string& vsSortOrder) override;
    int32_t get_Count() override;
    com::ComPtr<_clsLyrCard> get_Item(const vb::Variant& vlIndex) override;
    com::ComPtr<com::IEnumVariant> get_NewEnum() override;
    bool Add(com::ComPtr<_clsLyrCard>& roCard) override;
    void Refresh() override;
    bool Remove(const std::string& vsFilter) override;

    std::vector<vb::Variant> items() const { return held_.Items(); }
    // Add, writing and reloading the card through `connection` (an open workspace connection)
    // when given, else through one it opens itself.
    bool add(com::ComPtr<_clsLyrCard>& roCard, std::shared_ptr<TableConnection> connection);

private:
    vb::Collection held_;
    std::string tag_;
    std::string filter_;
    std::string sort_;
};

}  // namespace tessadeck::workspace
