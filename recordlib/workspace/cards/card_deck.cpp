/*
 * Implements the card deck on top of the held collection. Add writes one card's rows and hands the
 * card what was written. Refresh rebuilds every held card from the Contacts and ContactOpts
 * tables. Remove deletes a contact's rows, dependent tables first. Each member traps errors under
 * its label, and the members that yield keep their object alive. The tag lists that Add uses are
 * cached in tags_, stamped with the workspace path and the tag-write count; Refresh clears that
 * cache.
 */
#include "card_deck.hpp"

#include "card.hpp"
#include "card_rows.hpp"
#include "com/create.hpp"
#include "globals.hpp"
#include "shared_workspace_connection.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace tessadeck::workspace {

namespace {

constexpr const char* kTagLabel = " (clsLyrCardColl.Tag)";

// Puts the default mouse pointer back however the deck's load ends, also when it fails
// before the hourglass was shown.
struct DefaultPointerOnExit {
    // Resetting the pointer in a destructor covers every way Refresh ends, whether it returns or
    // raises.
    ~DefaultPointerOnExit() { vb::SetMousePointer(vb::vbDefault); }
};

}  // namespace

CardDeckImpl::TagsStamp CardDeckImpl::TagsStamp::now() { return {Globals::gsDatabaseName, tagTableWrites()}; }
// Both parts must match. For example, a write count that went from 3 to 4 makes the cached tags
// stale.
bool CardDeckImpl::TagsStamp::isNow() const { return writes == tagTableWrites() && path == Globals::gsDatabaseName; }

std::shared_ptr<const cards::Tags> CardDeckImpl::knownTags() {
    // After Refresh sets tags_ to {}, the null pointer forces a fresh read.
    if (tags_.tags && tags_.stamp.isNow()) return tags_.tags;
    TagsStamp stamp = TagsStamp::now();  // before reading: a write while the tags are read tells
    tags_ = {std::make_shared<const cards::Tags>(cards::Tags::read()), std::move(stamp)};
    return tags_.tags;
}

std::string CardDeckImpl::get_Tag() {
    return vb::trapped(kTagLabel, [&] { return tag_; });
}
void CardDeckImpl::let_Tag(const std::string& vsTag) {
    vb::trapped(kTagLabel, [&] { tag_ = vsTag; });
}

bool CardDeckImpl::Add(com::ComPtr<_clsLyrCard>& roCard) {
    return vb::trapped(" (clsCardColl.Add)", [&] {
        const auto keepAlive = self();
        const com::ComPtr<_clsLyrCard> card = roCard;  // the caller's variable may change while we yield
        if (!card) vb::raise(vb::err::ObjectNotSet);
        const SharedWorkspaceConnection operation;
        const std::shared_ptr<const cards::Tags> known = knownTags();
        const cards::Tags& tags = *known;
        const auto contact = com::make<ContactsRecord>();
        const auto options = com::make<ContactOptsRecord>();
        frame::TableWriter<ContactOptsRecord> optionsTable;
        frame::TableWriter<ContactsRecord> contactsTable;

        contact->let_FirstName(card->get_FirstName());
        contact->let_MiddleName(card->get_MiddleName());
        contact->let_LastName(card->get_LastName());
        contact->let_Salutation(card->get_Salutation());
        contact->let_Occupation(card->get_Occupation());
        contact->let_Identification(card->get_Identification());
        contact->let_ClientType(card->get_ClientType());
        contact->let_ClientNotes(card->get_ClientNotes());
        // The card's booleans become text booleans. IsActive is inverted, so an active card stores
        // Inactive "NO".
        contact->let_Individual(card->get_IsIndividual() ? "YES" : "NO");
        contact->let_Inactive(card->get_IsActive() ? "NO" : "YES");
        contact->let_CategoryID1(categoryOfKind(card->get_ClientType()));
        contact->let_CategoryID2(kSecondCategory);
        contact->let_AccountName(card->get_AccountName());
        contact->let_AccountNumber(card->get_AccountNumber());
        contact->let_AccountBSB(card->get_AccountBSB());
        contactsTable.add(*contact);

        // ContactID is read only after the contact row was added. The card, the options row and
        // every address and phone row then carry that number.
        const vb::Variant contactID = contact->get_ContactID();
        card->let_ContactID(contactID);
        options->let_ContactID(contactID);
        options->let_AddressTagID(tags.address.optionIdOf(card->get_PrefAddress()));
        options->let_PhoneTagID(tags.phone.optionIdOf(card->get_PrefPhone()));
        options->let_DispPhoneID1(tags.phone.optionIdOf(card->get_DispPhone()));
        optionsTable.add(*options);

        // Each result records whether every written value's stored form is known (asStored).
        const cards::WrittenRows addresses = cards::insertAddressRows(*card, contactID, tags.address);
        const cards::WrittenRows phones = cards::insertPhoneRows(*card, contactID, tags.phone);
        // The card takes the rows as a reload would read them back, when it is one of the
        // library's own and every value's stored form is known; else it reloads itself.
        const auto taker = card.as<WrittenCardTaker>();
        // The card takes the written rows only when all four conditions hold; otherwise it reloads
        // itself from the tables.
        if (taker && addresses.asStored && phones.asStored && contact->state().loadAsStored() &&
            options->state().loadAsStored())
            taker->takeWritten(WrittenCard{contact->self(), options->self(), addresses.records, phones.records, tags});
        else
            card->Refresh();
        // The card is held under its ContactID as decimal text, e.g. 42 under "42". This is the
        // key that Remove drops.
        items_.held.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(card.get())), card->get_ContactID().text());
        return true;
    });
}

void CardDeckImpl::Refresh() {
    vb::trapped(" (clsCardColl.Refresh)", [&] {
        const auto keepAlive = self();
        const DefaultPointerOnExit pointer;
        // The held cards are cleared first, so a failure partway through leaves only the cards
        // loaded before it.
        items_.held.Clear();
        const SharedWorkspaceConnection operation;  // every table of the load shares it
        tags_ = {};  // a load reads everything anew, and so does the next Add
        const cards::Tags tags = cards::Tags::read();
        vb::SetMousePointer(vb::vbHourglass);
        auto contacts = com::make<ContactsCollection>();
        contacts->let_SortOrder(items_.sort);
        contacts->let_RefreshFilter(items_.filter);
        contacts->Refresh();
        auto options = com::make<ContactOptsCollection>();
        // All options rows are loaded once, without a filter, and then looked up per card by key.
        options->Refresh();

        for (const vb::Variant& row : contacts->items()) {
            // The decimal text of the ID serves as both the views' filter and the held key, e.g.
            // "ContactID = 42" and "42".
            const int32_t id = com::get(row.object(), "ContactID").toLong();
            const std::string key = vb::Variant(id).text();
            auto card = com::make<CardImpl>();
            card->let_ContactID(id);
            com::ComPtr<_clsCAddressColl> addresses = com::make<CAddressCollection>()->self();
            com::ComPtr<_clsCPhoneColl> phones = com::make<CPhoneCollection>()->self();
            addresses->let_RefreshFilter("ContactID = " + key);
            phones->let_RefreshFilter("ContactID = " + key);
            addresses->Refresh();
            phones->Refresh();
            card->set_AddressColl(addresses);
            card->set_PhonesColl(phones);

            auto optionsRow = options->get_Item(vb::Variant(key));
            card->let_DispPhone(tags.phone.textUnder(optionsRow->get_DispPhoneID1()));
            card->let_PrefPhone(tags.phone.textUnder(optionsRow->get_PhoneTagID()));
            // MailAddress starts as the first address tag's text. Each address whose Mailing is
            // exactly "YES" overwrites it, so the last such address wins.
            card->let_MailAddress(tags.address.firstText());
            for (const vb::Variant& address : com::enumerate(addresses.get())) {
                const vb::Variant mailing = com::get(address.object(), "Mailing");
                if (mailing.isString() && mailing.str() == "YES")
                    card->let_MailAddress(com::get(address.object(), "AddressTag"));
            }
            card->let_PrefAddress(tags.address.textUnder(optionsRow->get_AddressTagID()));
            card->Refresh();
            items_.held.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(static_cast<_clsLyrCard*>(card.get()))), key);
            // Handlers may run here, which is why the deck holds keepAlive.
            vb::DoEvents();
        }
    });
}

bool CardDeckImpl::Remove(const std::string& vsFilter) {
    return vb::trapped(" (clsLyrCard.Delete)", [&] {
        const auto keepAlive = self();
        const SharedWorkspaceConnection operation;
        // vsFilter is a single ContactID, not a filter expression. It must pass bareNumber's
        // strict numeric test before it is put into the SQL condition.
        const std::string condition = "ContactID = " + frame::bareNumber(vb::Variant(vsFilter));
        // Dependent rows are deleted before the Contacts row. A failure midway leaves the
        // remaining rows in place, and the card stays held.
        com::make<AddressesCollection>()->Remove(condition);
        com::make<PhonesCollection>()->Remove(condition);
        com::make<ContactOptsCollection>()->Remove(condition);
        com::make<ContactsCollection>()->Remove(condition);
        items_.held.Remove(vb::Variant(vsFilter));
        return true;
    });
}

}  // namespace tessadeck::workspace
