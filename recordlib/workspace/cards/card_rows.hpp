#pragma once
// What the card and the deck share when they write a card's rows: tag matching, the filter of
// a contact's rows, and the Addresses and Phones rows built from a card's views.

#include <optional>
#include <string>
#include <vector>

#include "tessadeck/workspace_cards.hpp"
#include "vb/collection.hpp"
#include "workspace_tables.hpp"

namespace tessadeck::workspace::cards {

// "ContactID = <n>": the contact number must pass the strict numeric test (13 otherwise), so
// nothing but a number reaches the statement; an unset number leaves the condition without a
// value, which the database refuses.
std::string contactFilter(const vb::Variant& contactID);

// One tag table's tags as its refreshed collection holds them: the tag records in table order,
// under their ids as decimal text. Lookups raise what the collection's Item raises, with its label.
class TagList {
public:
    // Reads column `column` of one of the tag records.
    using ColumnReader = vb::Variant (*)(com::IDispatch* record, int column);

    TagList(vb::Collection held, const frame::TableDecl& decl, ColumnReader column, int idColumn, int textColumn);

    const vb::Collection& held() const { return held_; }
    // The id of the first tag, in table order, whose text equals `text` exactly (letter case
    // included); Empty when none does.
    vb::Variant idOf(const vb::Variant& text) const;
    // The same, falling back to the tag at position 1 (the collection's error when there is none).
    vb::Variant optionIdOf(const vb::Variant& text) const;
    // The text of the tag held under `id` as decimal text, of the tag at position 1.
    vb::Variant textUnder(const vb::Variant& id) const;
    vb::Variant firstText() const;

private:
    vb::Variant textOf(const vb::Variant& tag) const;

    vb::Collection held_;
    const frame::TableDecl* decl_;
    ColumnReader column_;
    int idColumn_;
    int textColumn_;
    // Each tag's text (none when it is not a text) and id, in table order.
    std::vector<std::pair<std::optional<std::string>, vb::Variant>> texts_;
};

// The address and phone tags a card's identities are chosen from.
struct Tags {
    TagList address;
    TagList phone;
    // Both tag collections refreshed now, through the workspace connection of the operation under way.
    static Tags read();
};

// The rows inserted for a card, as records in the order written, each made what a reload reads
// back once its Add was done (RecordState::loadAsStored); `asStored` is false when that could
// not be told for some row.
struct WrittenRows {
    std::vector<vb::Variant> records;
    bool asStored = true;
};

// Inserts one Addresses row per item of `card`'s address view and one Phones row per item of
// its phone view, in view order, for contact `contactID`. Mailing is "YES" for an address whose
// tag text is the card's MailAddress; a tag text that names no tag writes no tag id.
WrittenRows insertAddressRows(_clsLyrCard& card, const vb::Variant& contactID, const TagList& tags);
WrittenRows insertPhoneRows(_clsLyrCard& card, const vb::Variant& contactID, const TagList& tags);

}  // namespace tessadeck::workspace::cards
