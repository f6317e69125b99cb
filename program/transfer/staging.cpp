/*
 * Stages cards into the workspace: it tags address and phone entries from the shared tag
 * collections by 1-based position, creates entry objects by class id, and hands a card with its
 * address and phone collections to the collection of its kind. stageCard picks the kind's
 * collection and its program-wide current variable, and stageAs does the work every kind shares,
 * so each kind goes through the same check, create, wrap, Add and reset steps.
 */
#include "transfer/staging.hpp"

#include "state/globals.hpp"

namespace transfer {

void tagAddress(_clsCAddress& address, int position) {
    // The position is wrapped as a 32-bit Variant for get_Item, and both the tag's ID and its text
    // are set on the entry, so the entry carries the tag's identity and its label.
    const auto tag = globals::AddressTagsColl->get_Item(vb::Variant(std::int32_t{position}));
    address.let_AddressTagID(tag->get_AddressTagID());
    address.let_AddressTag(tag->get_AddressTagString());
}

void tagPhone(_clsCPhone& phone, int position) {
    const auto tag = globals::PhoneTagsColl->get_Item(vb::Variant(std::int32_t{position}));
    phone.let_PhoneTagID(tag->get_PhoneTagID());
    phone.let_PhoneTag(tag->get_PhoneTagString());
}

vb::Variant phoneTagText(int position) {
    return globals::PhoneTagsColl->get_Item(vb::Variant(std::int32_t{position}))->get_PhoneTagString();
}

com::ComPtr<_clsLyrCard> newCard() { return com::createInstance<_clsLyrCard>(clsLyrCard::clsid); }
com::ComPtr<_clsCAddress> newAddress() { return com::createInstance<_clsCAddress>(clsCAddress::clsid); }
com::ComPtr<_clsCAddressColl> newAddressColl() { return com::createInstance<_clsCAddressColl>(clsCAddressColl::clsid); }
com::ComPtr<_clsCPhone> newPhone() { return com::createInstance<_clsCPhone>(clsCPhone::clsid); }
com::ComPtr<_clsCPhoneColl> newPhoneColl() { return com::createInstance<_clsCPhoneColl>(clsCPhoneColl::clsid); }

namespace {

template <class KindIface, class KindClass, class CollIface>
void stageAs(const com::ComPtr<CollIface>& collection, com::ComPtr<KindIface>& current, com::ComPtr<_clsLyrCard>& card,
             com::ComPtr<_clsCAddressColl>& addresses, com::ComPtr<_clsCPhoneColl>& phones) {
    // The deck goes by reference into Add; a copy keeps the program's own variable out of reach.
    com::ComPtr<_clsLyrCardColl> deck = globals::CardDeck;
    // The check comes before the kind object is created, so an unset kind collection or deck
    // raises ObjectNotSet and leaves `current` as it was.
    if (!collection || !deck) vb::raise(vb::err::ObjectNotSet);
    current = com::createInstance<KindIface>(KindClass::clsid);
    current->set_ClientCard(card);
    current->set_AddressColl(addresses);
    current->set_PhonesColl(phones);
    // If Add throws, the reset below is skipped and the program-wide variable keeps the new kind
    // object.
    collection->Add(current, deck);
    current.reset();
}

}  // namespace

void stageCard(CardKind kind, com::ComPtr<_clsLyrCard>& card, com::ComPtr<_clsCAddressColl>& addresses,
               com::ComPtr<_clsCPhoneColl>& phones, ReadProgress& progress) {
    // The step is set before the switch, so a failure in any kind's staging is reported as the
    // workspace write.
    progress.step = "writing the card into the workspace";
    switch (kind) {
        case CardKind::Tenant:
            return stageAs<_clsLyrTenant, clsLyrTenant>(globals::TenantCards, globals::CurrentTenant, card, addresses,
                                                        phones);
        case CardKind::Owner:
            return stageAs<_clsLyrOwner, clsLyrOwner>(globals::OwnerCards, globals::CurrentOwner, card, addresses,
                                                      phones);
        case CardKind::Trades:
            return stageAs<_clsLyrTrades, clsLyrTrades>(globals::TradesCards, globals::CurrentTrades, card, addresses,
                                                        phones);
        case CardKind::Other:
            return stageAs<_clsLyrOther, clsLyrOther>(globals::OtherCards, globals::CurrentOther, card, addresses,
                                                      phones);
    }
}

}  // namespace transfer
