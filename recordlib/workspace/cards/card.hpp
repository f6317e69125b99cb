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
// Both share one workspace connection for every table and row they touch, yield (through the
// table collections) and hold a reference to their own object.

#include <span>
#include <string>

#include "card_rows.hpp"
#include "made_when_asked.hpp"
#include "tag_views.hpp"
#include "tessadeck/workspace_cards.hpp"
#include "workspace_tables.hpp"

namespace tessadeck::workspace {

// The rows the deck has just written for a card, made what a Refresh reads back
// (RecordState::loadAsStored), and the tags they were written with.
struct WrittenCard {
    com::ComPtr<_clsContacts> contact;
    com::ComPtr<_clsContactOpts> options;
    std::span<const vb::Variant> addresses;  // Addresses records, in row order
    std::span<const vb::Variant> phones;     // Phones records, in row order
    const cards::Tags& tags;
};

// What the library's own cards take from the deck in place of reloading themselves. Reached by
// QueryInterface, so a card that a caller implemented is reloaded through its public Refresh.
struct WrittenCardTaker : com::IUnknown {
    static constexpr com::GUID iid = com::guid("{726187D6-8338-42EA-ABB8-D90B5061BDB6}");
    // What Refresh does, with `written` in place of the rows it would read: the contact and
    // options rows become `written`'s, and each view holds the rows written (a view of a
    // caller's own is refreshed through its interface). Errors carry " (clsCard.Refresh)".
    virtual void takeWritten(const WrittenCard& written) = 0;

protected:
    ~WrittenCardTaker() = default;
};

#define TESSADECK_CARD_CONTACT_PROPERTY(name)                                          \
    void let_##name(const vb::Variant& vData) override { contact_->let_##name(vData); } \
    vb::Variant get_##name() override { return contact_->get_##name(); }
#define TESSADECK_CARD_TAG_TEXT(name)                                                   \
    void let_##name(const vb::Variant& vData) override { name##_ = vData.toString(); }    \
    vb::Variant get_##name() override { return vb::Variant(name##_); }

class CardImpl final : public com::Object<CardImpl, _clsLyrCard, WrittenCardTaker> {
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

    com::ComPtr<_clsCAddressColl> get_AddressColl() override { return addresses_.get(); }
    void set_AddressColl(com::ComPtr<_clsCAddressColl>& vData) override { addresses_.put(vData); }
    com::ComPtr<_clsCPhoneColl> get_PhonesColl() override { return phones_.get(); }
    void set_PhonesColl(com::ComPtr<_clsCPhoneColl>& vData) override { phones_.put(vData); }

    void let_IsActive(bool vData) override;
    bool get_IsActive() override;
    void let_IsIndividual(bool vData) override;
    bool get_IsIndividual() override;

    void Update() override;
    void Refresh() override;
    void takeWritten(const WrittenCard& written) override;

    // The contact and options rows the card holds (for the library's tests).
    const com::ComPtr<_clsContacts>& contactRow() const { return contact_; }
    const com::ComPtr<_clsContactOpts>& optionsRow() { return options_.get(); }

private:
    // Each view, checked when its turn comes (91 when there is none), reloaded with `filter`.
    void refreshViews(const std::string& filter);

    // The two views and the options row are the card's from its creation on; each is made
    // when first needed, as a card is mostly given its views and its rows at once.
    com::ComPtr<_clsContacts> contact_;
    MadeWhenAsked<_clsCAddressColl, CAddressCollection> addresses_;
    MadeWhenAsked<_clsCPhoneColl, CPhoneCollection> phones_;
    MadeWhenAsked<_clsContactOpts, ContactOptsRecord> options_;
    std::string PrefPhone_;
    std::string DispPhone_;
    std::string MailAddress_;
    std::string PrefAddress_;
};

#undef TESSADECK_CARD_CONTACT_PROPERTY
#undef TESSADECK_CARD_TAG_TEXT

}  // namespace tessadeck::workspace
