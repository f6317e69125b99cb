#pragma once
// clsLyrCardColl: the card deck. Cards are held under their ContactID as decimal text, in the
// order of adding.
//
//   Add      writes a card's Contacts row (CategoryID1 from its kind text), its options row
//            (identities from its tag texts, falling back to the first tag), its Addresses and
//            Phones rows, reloads the card and holds it; nothing is undone on failure. The card
//            is reloaded without reading: what was just written is known (WrittenCard). The
//            tags are read by the first Add after the deck was made or loaded, and again only
//            when the library has written a tag table or the workspace path has changed since
//            (what another program writes meanwhile is not seen). A caller's own card is
//            reloaded through its Refresh. A new contact's rows are those just written: its
//            number is new (the engine never reuses one), and no row names a contact before it
//            exists unless a caller gave a row or card a number no contact has.
//   Refresh  replaces the held cards by one card per Contacts row of RefreshFilter in
//            SortOrder, tag texts derived from the workspace; hourglass while it runs.
//   Remove   deletes a contact's Addresses, Phones, ContactOpts and Contacts rows, then drops
//            its card (the number must pass the strict numeric test).
// Every member but NewEnum appends its label to errors. Members that yield hold a reference
// to their own object. Each member's tables share one workspace connection. RefreshFilter and
// SortOrder are SQL fragments for trusted callers.

#include <cstdint>
#include <memory>
#include <string>

#include "card_kinds.hpp"
#include "card_rows.hpp"
#include "held_collection.hpp"
#include "tessadeck/workspace_cards.hpp"

namespace tessadeck::workspace {

class CardDeckImpl final : public HeldCollection<CardDeckImpl, _clsLyrCardColl, _clsLyrCard> {
public:
    static HeldLabels heldLabels() {
        return {" (clsLyrCardColl.RefreshFilter)", " (clsLyrCardColl.SortOrder)", " (clsLyrCardColl.Count)",
                " (clsLyrCardColl.Item)"};
    }

    std::string get_Tag() override;
    void let_Tag(const std::string& vsTag) override;
    bool Add(com::ComPtr<_clsLyrCard>& roCard) override;
    void Refresh() override;
    bool Remove(const std::string& vsFilter) override;

    std::vector<vb::Variant> items() const { return items_.held.Items(); }

private:
    // What the tags were read under: the workspace path and the count of tag writes.
    struct TagsStamp {
        std::string path;
        uint64_t writes = 0;
        static TagsStamp now();
        bool isNow() const;
    };
    struct KnownTags {
        std::shared_ptr<const cards::Tags> tags;
        TagsStamp stamp;
    };
    // The tags as the first Add since the deck was made or loaded read them, read again when
    // the stamp has changed. Shared: an Add keeps the tags it works with while a handler's Add
    // may keep newer ones.
    std::shared_ptr<const cards::Tags> knownTags();

    KnownTags tags_;
    std::string tag_;
};

}  // namespace tessadeck::workspace
