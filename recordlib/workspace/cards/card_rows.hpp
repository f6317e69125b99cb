#pragma once
// What the card and the deck share when they write a card's rows: tag matching, the filter of
// a contact's rows, and the Addresses and Phones rows built from a card's views.

#include <string>

#include "tessadeck/workspace_cards.hpp"
#include "workspace_tables.hpp"

namespace tessadeck::workspace::cards {

// "ContactID = <n>": the contact number must pass the strict numeric test (13 otherwise), so
// nothing but a number reaches the statement; an unset number leaves the condition without a
// value, which the database refuses.
std::string contactFilter(const vb::Variant& contactID);

// The freshly refreshed address and phone tags a card's identities are chosen from, read
// through `connection` (an open workspace connection).
struct Tags {
    com::ComPtr<AddressTagsCollection> address;
    com::ComPtr<PhoneTagsCollection> phone;
    static Tags refreshed(const std::shared_ptr<TableConnection>& connection);
};

// The id of the first tag, in table order, whose text equals `text` exactly (letter case
// included); Empty when none does.
vb::Variant addressTagId(AddressTagsCollection& tags, const vb::Variant& text);
vb::Variant phoneTagId(PhoneTagsCollection& tags, const vb::Variant& text);
// The same, falling back to the tag at position 1 (an empty tag table is the tag collection's
// error).
vb::Variant addressOptionId(AddressTagsCollection& tags, const vb::Variant& text);
vb::Variant phoneOptionId(PhoneTagsCollection& tags, const vb::Variant& text);

// Inserts one Addresses row per item of `card`'s address view and one Phones row per item of
// its phone view, in view order, for contact `contactID`, through `connection` (an open
// workspace connection). Mailing is "YES" for an address whose tag text is the card's
// MailAddress; a tag text that names no tag writes no tag id.
void insertAddressRows(_clsLyrCard& card, const vb::Variant& contactID, AddressTagsCollection& tags,
                       const std::shared_ptr<TableConnection>& connection);
void insertPhoneRows(_clsLyrCard& card, const vb::Variant& contactID, PhoneTagsCollection& tags,
                     const std::shared_ptr<TableConnection>& connection);

}  // namespace tessadeck::workspace::cards
