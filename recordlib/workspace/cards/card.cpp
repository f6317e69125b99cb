#include "card.hpp"

#include "card_rows.hpp"
#include "com/create.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

using cards::contactFilter;

namespace {
// Text booleans compare exactly: "yes" is not "YES".
bool isYes(const vb::Variant& value) { return value.isString() && value.str() == "YES"; }

// Refreshes a view through `connection` when it is one of the library's own (a `View`), else
// through its interface (which opens what it needs itself).
template <class View, class Iface>
void refreshView(Iface& view, const std::shared_ptr<TableConnection>& connection) {
    if (auto* own = dynamic_cast<View*>(&view)) own->refresh(connection);
    else view.Refresh();
}
}  // namespace

CardImpl::CardImpl()
    : contact_(com::make<ContactsRecord>()->self()),
      addresses_(com::make<CAddressCollection>()->self()),
      phones_(com::make<CPhoneCollection>()->self()),
      options_(com::make<ContactOptsRecord>()->self()) {}

void CardImpl::let_IsActive(bool vData) { contact_->let_Inactive(vData ? "NO" : "YES"); }
bool CardImpl::get_IsActive() { return !isYes(contact_->get_Inactive()); }
void CardImpl::let_IsIndividual(bool vData) { contact_->let_Individual(vData ? "YES" : "NO"); }
bool CardImpl::get_IsIndividual() { return isYes(contact_->get_Individual()); }

void CardImpl::Update() {
    const auto keepAlive = self();
    const std::shared_ptr<TableConnection> connection = openWorkspaceConnection();
    const cards::Tags tags = cards::Tags::refreshed(connection);
    contact_->Update();
    const vb::Variant contactID = contact_->get_ContactID();
    const std::string filter = contactFilter(contactID);
    options_->let_ContactID(contactID);
    options_->let_AddressTagID(cards::addressOptionId(*tags.address, PrefAddress_));
    options_->let_PhoneTagID(cards::phoneOptionId(*tags.phone, PrefPhone_));
    options_->let_DispPhoneID1(cards::phoneOptionId(*tags.phone, DispPhone_));
    options_->Update();

    // Each view is checked when its turn comes: a missing phone view fails only after the
    // addresses were rewritten.
    if (!addresses_) vb::raise(vb::err::ObjectNotSet);
    const auto addresses = addresses_;  // a view may be replaced while the rows yield
    addresses->Remove(filter);
    cards::insertAddressRows(*this, contactID, *tags.address, connection);
    addresses->let_RefreshFilter(filter);
    refreshView<CAddressCollection>(*addresses, connection);

    if (!phones_) vb::raise(vb::err::ObjectNotSet);
    const auto phones = phones_;
    phones->Remove(filter);
    cards::insertPhoneRows(*this, contactID, *tags.phone, connection);
    phones->let_RefreshFilter(filter);
    refreshView<CPhoneCollection>(*phones, connection);
}

void CardImpl::Refresh() { refresh(nullptr); }

void CardImpl::refresh(std::shared_ptr<TableConnection> connection) {
    vb::trapped(" (clsCard.Refresh)", [&] {
        const auto keepAlive = self();
        if (contact_->get_ContactID().isEmpty()) return;
        const std::string filter = contactFilter(contact_->get_ContactID());
        if (!connection) connection = openWorkspaceConnection();
        auto contacts = com::make<ContactsCollection>(connection);
        auto options = com::make<ContactOptsCollection>(connection);
        contacts->let_RefreshFilter(filter);
        contacts->Refresh();
        options->let_RefreshFilter(contacts->get_RefreshFilter());
        options->Refresh();
        contact_ = contacts->get_Item(vb::Variant(int32_t{1}));
        options_ = options->get_Item(vb::Variant(int32_t{1}));

        const std::string loadedFilter = contactFilter(contact_->get_ContactID());
        if (!addresses_) vb::raise(vb::err::ObjectNotSet);
        const auto addresses = addresses_;
        addresses->let_RefreshFilter(loadedFilter);
        refreshView<CAddressCollection>(*addresses, connection);
        if (!phones_) vb::raise(vb::err::ObjectNotSet);
        const auto phones = phones_;
        phones->let_RefreshFilter(loadedFilter);
        refreshView<CPhoneCollection>(*phones, connection);
    });
}

}  // namespace tessadeck::workspace
