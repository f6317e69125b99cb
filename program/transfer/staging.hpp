#pragma once
// What both read phases do to stage a card: tag an address or phone entry by its position in the workspace's tag
// collections (globals::AddressTagsColl, PhoneTagsColl), turn a name's double quotes into apostrophes, and hand a card
// to its kind's collection, which writes it into the workspace and adds it to the deck (globals::CardDeck).

#include <string>
#include <utility>

#include "com/create.hpp"
#include "tessadeck/replace_all.hpp"
#include "tessadeck/tessadeck.hpp"
#include "transfer/card_kind.hpp"
#include "transfer/staging_loop.hpp"

namespace transfer {

// Tag positions of the seeded tags: address tags 1 home street, 2 work street, 3 post box, 4 head office, 5 other;
// phone tags 1 home, 2 work, 3 fax, 4 mobile, 5 other.
inline constexpr int kHomeTag = 1;
inline constexpr int kWorkTag = 2;
inline constexpr int kPostBoxOrFaxTag = 3;
inline constexpr int kHeadOfficeOrMobileTag = 4;
inline constexpr int kOtherTag = 5;

// The entry takes the identity and text of the tag at `position` (1-based); a position the collection does not hold
// raises the collection's error.
void tagAddress(_clsCAddress& address, int position);
void tagPhone(_clsCPhone& phone, int position);
// The text of the phone tag at `position`.
vb::Variant phoneTagText(int position);

// Every double quote of `name` made an apostrophe.
inline std::string quotesToApostrophes(const std::string& name) { return tessadeck::ReplaceAll(name, "\"", "'"); }

// New entry objects, created by class id.
com::ComPtr<_clsLyrCard> newCard();
com::ComPtr<_clsCAddress> newAddress();
com::ComPtr<_clsCAddressColl> newAddressColl();
com::ComPtr<_clsCPhone> newPhone();
com::ComPtr<_clsCPhoneColl> newPhoneColl();

// A new phone entry with `number`, tagged at `position`, added to `phones`.
inline void addPhone(_clsCPhoneColl& phones, int position, std::string number) {
    auto phone = newPhone();
    tagPhone(*phone, position);
    phone->let_PhoneNum(vb::Variant(std::move(number)));
    phones.Add(phone);
}

// Stages `card` with its entry collections through the collection of `kind`: a new kind object, made in the
// program-wide variable of its kind (globals::CurrentTenant, CurrentOwner, CurrentTrades, CurrentOther), wraps the
// card, the collection's Add writes it and adds it to the deck, and the variable is set to nothing (after a failed Add
// it stays). Add's result is not used. Sets the progress step to the workspace write.
void stageCard(CardKind kind, com::ComPtr<_clsLyrCard>& card, com::ComPtr<_clsCAddressColl>& addresses,
               com::ComPtr<_clsCPhoneColl>& phones, ReadProgress& progress);

}  // namespace transfer
