#pragma once
// clsLyrCard: one contact of the workspace as one object. Most properties pass straight to the
// contact row (which refuses Null with 94); IsActive and IsIndividual read and write the text
// booleans Inactive (inverted) and Individual; the four tag texts are the card's own.
//
//   Update   writes the contact row and the options row (identities chosen from the tag
//            texts), replaces the contact's Addresses and Phones rows by the views' items, and
//            reloads the two views; nothing is trapped or undone.
//   Refresh  reloads both rows and both views by ContactID (nothing for a new card); errors
//            carry " (clsCard.Refresh)".
// Each opens one workspace connection for the table collections it makes; the records' own
// Update opens its own.
// Both yield (through the table collections) and hold a reference to their own object.

#include <string>

#include "tag_views.hpp"
#include "tessadeck/workspace_cards.hpp"
#include "workspace_tables.hpp"

namespace tessadeck::workspace {

#define TESSADECK_CARD_CONTACT_PROPERTY(name)                                          \
    void let_##name(const vb::Variant& vData) override { contact_->let_##name(vData); } \
    vb::Variant get_##name() override { return contact_->get_##name(); }
#define TESSADECK_CARD_TAG_TEXT(name)                                                   \
    void let_##name(const vb::Variant& vData) override { name##_ = vData.toString(); }    \
    vb::Variant get_##name() override { return vb::Variant(name##_); }

class CardImpl final : public com::Object<CardImpl, _clsLyrCard> {
public:
    CardImpl();

    TESSADECK_CARD_CONTACT_PROPERTY(ClientType)
    TESSADECK_CARD_CONTACT_PROPERTY(ClientNotes)
    TESSADECK_CARD_CONTACT_PROPERTY(FirstName)
    TESSADECK_CARD_CONTACT_PROPERTY(MiddleName)
    TESSADECK_CARD_CONTACT_PROPERTY(LastName)
    TESSADECK_CARD_CONTACT_PROPERTY(ContactID)
    TESSADECK_CARD_CONTACT_PROPERTY(Salutation)
    TESSADECK_CARD_CONTACT_PROPERTY(Occupation)
    TESSADECK_CARD_CONTACT_PROPERTY(Identification)
    TESSADECK_CARD_CONTACT_PROPERTY(AccountName)
    TESSADECK_CARD_CONTACT_PROPERTY(AccountNumber)
    TESSADECK_CARD_CONTACT_PROPERTY(AccountBSB)
    TESSADECK_CARD_TAG_TEXT(PrefPhone)
    TESSADECK_CARD_TAG_TEXT(DispPhone)
    TESSADECK_CARD_TAG_TEXT(MailAddress)
    TESSADECK_CARD_TAG_TEXT(PrefAddress)

    com::ComPtr<_clsCAddressColl> get_AddressColl() override { return addresses_; }
    void set_AddressColl(com::ComPtr<_clsCAddressColl>& vData) override { addresses_ = vData; }
    com::ComPtr<_clsCPhoneColl> get_PhonesColl() override { return phones_; }
    void set_PhonesColl(com::ComPtr<_clsCPhoneColl>& vData) override { phones_ = vData; }

    void let_IsActive(bool vData) override;
    bool get_IsActive() override;
    void let_IsIndividual(bool vData) override;
    bool get_IsIndividual() override;

    void Update() override;
    void Refresh() override;

    // Refresh, reading every table through `connection` (an open workspace connection) when
    // given, else through one it opens itself.
    void refresh(std::shared_ptr<TableConnection> connection);

private:
    com::ComPtr<_clsContacts> contact_;
    com::ComPtr<_clsCAddressColl> addresses_;
    com::ComPtr<_clsCPhoneColl> phones_;
    com::ComPtr<_clsContactOpts> options_;
    std::string PrefPhone_;
    std::string DispPhone_;
    std::string MailAddress_;
    std::string PrefAddress_;
};

#undef TESSADECK_CARD_CONTACT_PROPERTY
#undef TESSADECK_CARD_TAG_TEXT

}  // namespace tessadeck::workspace
