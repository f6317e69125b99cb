#include "card.hpp"

#include "card_rows.hpp"
#include "com/create.hpp"
#include "shared_workspace_connection.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

using cards::contactFilter;

namespace {
// Text booleans compare exactly: "yes" is not "YES".
bool isYes(const vb::Variant& value) { return value.isString() && value.str() == "YES"; }

// `view` holds the rows written under `filter`: told them when it is one of the library's own,
// else refreshed through its interface. 91 when there is no view. Taken by value: the card's
// own reference may be replaced while a refresh yields.
template <class Traits, class Iface>
void holdWritten(const com::ComPtr<Iface> view, const std::string& filter, std::span<const vb::Variant> rows,
                 const cards::TagList& tags) {
    if (!view) vb::raise(vb::err::ObjectNotSet);
    if (const auto own = view.template as<WrittenRowsView<Traits>>()) {
        own->holdWrittenRows(filter, rows, tags.held());
        return;
    }
    view->let_RefreshFilter(filter);
    view->Refresh();
}
}  // namespace

CardImpl::CardImpl() : contact_(com::make<ContactsRecord>()->self()) {}

void CardImpl::let_IsActive(bool vData) { contact_->let_Inactive(vData ? "NO" : "YES"); }
bool CardImpl::get_IsActive() { return !isYes(contact_->get_Inactive()); }
void CardImpl::let_IsIndividual(bool vData) { contact_->let_Individual(vData ? "YES" : "NO"); }
bool CardImpl::get_IsIndividual() { return isYes(contact_->get_Individual()); }

void CardImpl::Update() {
    const auto keepAlive = self();
    const SharedWorkspaceConnection operation;
    const cards::Tags tags = cards::Tags::read();
    contact_->Update();
    const vb::Variant contactID = contact_->get_ContactID();
    const std::string filter = contactFilter(contactID);
    const auto options = options_.get();
    options->let_ContactID(contactID);
    options->let_AddressTagID(tags.address.optionIdOf(PrefAddress_));
    options->let_PhoneTagID(tags.phone.optionIdOf(PrefPhone_));
    options->let_DispPhoneID1(tags.phone.optionIdOf(DispPhone_));
    options->Update();

    // Each view is checked when its turn comes: a missing phone view fails only after the
    // addresses were rewritten.
    const auto addresses = addresses_.get();  // a view may be replaced while the rows yield
    if (!addresses) vb::raise(vb::err::ObjectNotSet);
    addresses->Remove(filter);
    cards::insertAddressRows(*this, contactID, tags.address);
    addresses->let_RefreshFilter(filter);
    addresses->Refresh();

    const auto phones = phones_.get();
    if (!phones) vb::raise(vb::err::ObjectNotSet);
    phones->Remove(filter);
    cards::insertPhoneRows(*this, contactID, tags.phone);
    phones->let_RefreshFilter(filter);
    phones->Refresh();
}

void CardImpl::Refresh() {
    vb::trapped(" (clsCard.Refresh)", [&] {
        const auto keepAlive = self();
        if (contact_->get_ContactID().isEmpty()) return;
        const std::string filter = contactFilter(contact_->get_ContactID());
        const SharedWorkspaceConnection operation;
        auto contacts = com::make<ContactsCollection>();
        auto options = com::make<ContactOptsCollection>();
        contacts->let_RefreshFilter(filter);
        contacts->Refresh();
        options->let_RefreshFilter(contacts->get_RefreshFilter());
        options->Refresh();
        contact_ = contacts->get_Item(vb::Variant(int32_t{1}));
        options_.put(options->get_Item(vb::Variant(int32_t{1})));
        refreshViews(contactFilter(contact_->get_ContactID()));
    });
}

void CardImpl::refreshViews(const std::string& filter) {
    const auto addresses = addresses_.get();
    if (!addresses) vb::raise(vb::err::ObjectNotSet);
    addresses->let_RefreshFilter(filter);
    addresses->Refresh();
    const auto phones = phones_.get();
    if (!phones) vb::raise(vb::err::ObjectNotSet);
    phones->let_RefreshFilter(filter);
    phones->Refresh();
}

void CardImpl::takeWritten(const WrittenCard& written) {
    vb::trapped(" (clsCard.Refresh)", [&] {
        const auto keepAlive = self();
        if (contact_->get_ContactID().isEmpty()) return;
        contact_ = written.contact;
        options_.put(written.options);
        const std::string filter = contactFilter(contact_->get_ContactID());
        holdWritten<AddressViewTraits>(addresses_.get(), filter, written.addresses, written.tags.address);
        holdWritten<PhoneViewTraits>(phones_.get(), filter, written.phones, written.tags.phone);
    });
}

}  // namespace tessadeck::workspace
