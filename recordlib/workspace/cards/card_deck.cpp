#include "card_deck.hpp"

#include "card.hpp"
#include "card_rows.hpp"
#include "com/create.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace tessadeck::workspace {

namespace {

constexpr const char* kTagLabel = " (clsLyrCardColl.Tag)";
constexpr const char* kFilterLabel = " (clsLyrCardColl.RefreshFilter)";
constexpr const char* kSortLabel = " (clsLyrCardColl.SortOrder)";

// The text of the tag held under `id` (as decimal text); a tag the id does not name is the
// tag collection's error.
template <class Tags>
vb::Variant tagTextOf(Tags& tags, const vb::Variant& id, std::string_view textName) {
    auto tag = tags.get_Item(vb::Variant(id.text()));
    return com::get(tag.get(), textName);
}

// Puts the default mouse pointer back however the deck's load ends, also when it fails
// before the hourglass was shown.
struct DefaultPointerOnExit {
    ~DefaultPointerOnExit() { vb::SetMousePointer(vb::vbDefault); }
};

}  // namespace

std::string CardDeckImpl::get_Tag() {
    return vb::trapped(kTagLabel, [&] { return tag_; });
}
void CardDeckImpl::let_Tag(const std::string& vsTag) {
    vb::trapped(kTagLabel, [&] { tag_ = vsTag; });
}
std::string CardDeckImpl::get_RefreshFilter() {
    return vb::trapped(kFilterLabel, [&] { return filter_; });
}
void CardDeckImpl::let_RefreshFilter(const std::string& vsRefreshFilter) {
    vb::trapped(kFilterLabel, [&] { filter_ = vsRefreshFilter; });
}
std::string CardDeckImpl::get_SortOrder() {
    return vb::trapped(kSortLabel, [&] { return sort_; });
}
void CardDeckImpl::let_SortOrder(const std::string& vsSortOrder) {
    vb::trapped(kSortLabel, [&] { sort_ = vsSortOrder; });
}
int32_t CardDeckImpl::get_Count() {
    return vb::trapped(" (clsLyrCardColl.Count)", [&] { return held_.Count(); });
}
com::ComPtr<_clsLyrCard> CardDeckImpl::get_Item(const vb::Variant& vlIndex) {
    return vb::trapped(" (clsLyrCardColl.Item)", [&] {
        return com::ComPtr<com::IDispatch>(held_.Item(vlIndex).object()).as<_clsLyrCard>();
    });
}
com::ComPtr<com::IEnumVariant> CardDeckImpl::get_NewEnum() { return com::make<com::SnapshotEnum>(held_.Items()); }

bool CardDeckImpl::Add(com::ComPtr<_clsLyrCard>& roCard) { return add(roCard, nullptr); }

bool CardDeckImpl::add(com::ComPtr<_clsLyrCard>& roCard, std::shared_ptr<TableConnection> connection) {
    return vb::trapped(" (clsCardColl.Add)", [&] {
        const auto keepAlive = self();
        const com::ComPtr<_clsLyrCard> card = roCard;  // the caller's variable may change while we yield
        if (!card) vb::raise(vb::err::ObjectNotSet);
        // Every table collection of the card's writing and reloading shares one connection.
        if (!connection) connection = openWorkspaceConnection();
        const cards::Tags tags = cards::Tags::refreshed(connection);
        com::ComPtr<_clsContacts> contact = com::make<ContactsRecord>()->self();
        com::ComPtr<_clsContactOpts> options = com::make<ContactOptsRecord>()->self();
        auto optionsTable = com::make<ContactOptsCollection>(connection);
        auto contactsTable = com::make<ContactsCollection>(connection);

        contact->let_FirstName(card->get_FirstName());
        contact->let_MiddleName(card->get_MiddleName());
        contact->let_LastName(card->get_LastName());
        contact->let_Salutation(card->get_Salutation());
        contact->let_Occupation(card->get_Occupation());
        contact->let_Identification(card->get_Identification());
        contact->let_ClientType(card->get_ClientType());
        contact->let_ClientNotes(card->get_ClientNotes());
        contact->let_Individual(card->get_IsIndividual() ? "YES" : "NO");
        contact->let_Inactive(card->get_IsActive() ? "NO" : "YES");
        contact->let_CategoryID1(categoryOfKind(card->get_ClientType()));
        contact->let_CategoryID2(kSecondCategory);
        contact->let_AccountName(card->get_AccountName());
        contact->let_AccountNumber(card->get_AccountNumber());
        contact->let_AccountBSB(card->get_AccountBSB());
        contactsTable->Add(contact);

        const vb::Variant contactID = contact->get_ContactID();
        card->let_ContactID(contactID);
        options->let_ContactID(contactID);
        options->let_AddressTagID(cards::addressOptionId(*tags.address, card->get_PrefAddress()));
        options->let_PhoneTagID(cards::phoneOptionId(*tags.phone, card->get_PrefPhone()));
        options->let_DispPhoneID1(cards::phoneOptionId(*tags.phone, card->get_DispPhone()));
        optionsTable->Add(options);

        cards::insertAddressRows(*card, contactID, *tags.address, connection);
        cards::insertPhoneRows(*card, contactID, *tags.phone, connection);
        if (auto* own = dynamic_cast<CardImpl*>(card.get())) own->refresh(connection);
        else card->Refresh();
        held_.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(card.get())), card->get_ContactID().text());
        return true;
    });
}

void CardDeckImpl::Refresh() {
    vb::trapped(" (clsCardColl.Refresh)", [&] {
        const auto keepAlive = self();
        const DefaultPointerOnExit pointer;
        held_.Clear();
        // Every table collection of the load shares this one.
        const std::shared_ptr<TableConnection> connection = openWorkspaceConnection();
        const cards::Tags tags = cards::Tags::refreshed(connection);
        vb::SetMousePointer(vb::vbHourglass);
        auto contacts = com::make<ContactsCollection>(connection);
        contacts->let_SortOrder(sort_);
        contacts->let_RefreshFilter(filter_);
        contacts->Refresh();
        auto options = com::make<ContactOptsCollection>(connection);
        options->Refresh();

        for (const vb::Variant& row : contacts->items()) {
            const int32_t id = com::get(row.object(), "ContactID").toLong();
            const std::string key = vb::Variant(id).text();
            auto card = com::make<CardImpl>();
            card->let_ContactID(id);
            auto addressView = com::make<CAddressCollection>();
            auto phoneView = com::make<CPhoneCollection>();
            com::ComPtr<_clsCAddressColl> addresses = addressView->self();
            com::ComPtr<_clsCPhoneColl> phones = phoneView->self();
            addresses->let_RefreshFilter("ContactID = " + key);
            phones->let_RefreshFilter("ContactID = " + key);
            addressView->refresh(connection);
            phoneView->refresh(connection);
            card->set_AddressColl(addresses);
            card->set_PhonesColl(phones);

            auto optionsRow = options->get_Item(vb::Variant(key));
            card->let_DispPhone(tagTextOf(*tags.phone, optionsRow->get_DispPhoneID1(), "PhoneTagString"));
            card->let_PrefPhone(tagTextOf(*tags.phone, optionsRow->get_PhoneTagID(), "PhoneTagString"));
            auto firstAddressTag = tags.address->get_Item(vb::Variant(int32_t{1}));
            card->let_MailAddress(firstAddressTag->get_AddressTagString());
            for (const vb::Variant& address : com::enumerate(addresses.get())) {
                const vb::Variant mailing = com::get(address.object(), "Mailing");
                if (mailing.isString() && mailing.str() == "YES")
                    card->let_MailAddress(com::get(address.object(), "AddressTag"));
            }
            card->let_PrefAddress(tagTextOf(*tags.address, optionsRow->get_AddressTagID(), "AddressTagString"));
            card->refresh(connection);
            held_.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(static_cast<_clsLyrCard*>(card.get()))), key);
            vb::DoEvents();
        }
    });
}

bool CardDeckImpl::Remove(const std::string& vsFilter) {
    return vb::trapped(" (clsLyrCard.Delete)", [&] {
        const auto keepAlive = self();
        const std::string condition = "ContactID = " + frame::bareNumber(vb::Variant(vsFilter));
        com::make<AddressesCollection>()->Remove(condition);
        com::make<PhonesCollection>()->Remove(condition);
        com::make<ContactOptsCollection>()->Remove(condition);
        com::make<ContactsCollection>()->Remove(condition);
        held_.Remove(vb::Variant(vsFilter));
        return true;
    });
}

}  // namespace tessadeck::workspace
