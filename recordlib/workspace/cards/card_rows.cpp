#include "card_rows.hpp"

#include "com/create.hpp"
#include "sql_text.hpp"

namespace tessadeck::workspace::cards {

std::string contactFilter(const vb::Variant& contactID) { return "ContactID = " + frame::bareNumber(contactID); }

Tags Tags::refreshed(const std::shared_ptr<TableConnection>& connection) {
    Tags tags{com::make<AddressTagsCollection>(connection), com::make<PhoneTagsCollection>(connection)};
    tags.address->Refresh();
    tags.phone->Refresh();
    return tags;
}

namespace {

// Tags are read through their records' states where their properties are their columns
// (frame::columnStateOf), by name otherwise: the same values for less.
template <class TagRecord, class TagsColl>
vb::Variant firstMatch(TagsColl& tags, const vb::Variant& text, std::string_view idName, std::string_view textName) {
    const std::string wanted = text.toString();
    const int idColumn = frame::columnNamed(TagRecord::propertyDecl(), idName);
    const int textColumn = frame::columnNamed(TagRecord::propertyDecl(), textName);
    for (const vb::Variant& tag : tags.items()) {
        frame::RecordState* const state = frame::columnStateOf<TagRecord>(tag.object());
        const vb::Variant tagText = frame::propertyGet(tag.object(), state, textColumn, textName);
        if (tagText.isString() && tagText.str() == wanted) return frame::propertyGet(tag.object(), state, idColumn, idName);
    }
    return {};
}

template <class TagsColl>
vb::Variant withFallback(TagsColl& tags, vb::Variant id, std::string_view idName) {
    if (!id.isEmpty()) return id;
    auto first = tags.get_Item(vb::Variant(int32_t{1}));
    return com::get(first.get(), idName);
}

}  // namespace

vb::Variant addressTagId(AddressTagsCollection& tags, const vb::Variant& text) {
    return firstMatch<AddressTagsRecord>(tags, text, "AddressTagID", "AddressTagString");
}
vb::Variant phoneTagId(PhoneTagsCollection& tags, const vb::Variant& text) {
    return firstMatch<PhoneTagsRecord>(tags, text, "PhoneTagID", "PhoneTagString");
}
vb::Variant addressOptionId(AddressTagsCollection& tags, const vb::Variant& text) {
    return withFallback(tags, addressTagId(tags, text), "AddressTagID");
}
vb::Variant phoneOptionId(PhoneTagsCollection& tags, const vb::Variant& text) {
    return withFallback(tags, phoneTagId(tags, text), "PhoneTagID");
}

void insertAddressRows(_clsLyrCard& card, const vb::Variant& contactID, AddressTagsCollection& tags,
                       const std::shared_ptr<TableConnection>& connection) {
    auto view = card.get_AddressColl();
    if (!view) vb::raise(vb::err::ObjectNotSet);
    const std::string mailAddress = card.get_MailAddress().toString();
    auto table = com::make<AddressesCollection>(connection);
    for (const vb::Variant& entry : com::enumerate(view.get())) {
        auto item = com::ComPtr<com::IDispatch>(entry.object()).as<_clsCAddress>();
        if (!item) vb::raise(vb::err::TypeMismatch);
        com::ComPtr<_clsAddresses> row = com::make<AddressesRecord>()->self();
        row->let_ContactID(contactID);
        const vb::Variant tag = item->get_AddressTag();
        row->let_Mailing(tag.text() == mailAddress ? "YES" : "NO");
        row->let_Street(item->get_Street());
        row->let_City(item->get_City());
        row->let_Country(item->get_Country());
        row->let_Zip(item->get_Zip());
        if (vb::Variant id = addressTagId(tags, tag); !id.isEmpty()) row->let_AddressTagID(id);
        table->Add(row);
    }
}

void insertPhoneRows(_clsLyrCard& card, const vb::Variant& contactID, PhoneTagsCollection& tags,
                     const std::shared_ptr<TableConnection>& connection) {
    auto view = card.get_PhonesColl();
    if (!view) vb::raise(vb::err::ObjectNotSet);
    auto table = com::make<PhonesCollection>(connection);
    for (const vb::Variant& entry : com::enumerate(view.get())) {
        auto item = com::ComPtr<com::IDispatch>(entry.object()).as<_clsCPhone>();
        if (!item) vb::raise(vb::err::TypeMismatch);
        com::ComPtr<_clsPhones> row = com::make<PhonesRecord>()->self();
        row->let_ContactID(contactID);
        row->let_PhoneNum(item->get_PhoneNum());
        if (vb::Variant id = phoneTagId(tags, item->get_PhoneTag()); !id.isEmpty()) row->let_PhoneTagID(id);
        table->Add(row);
    }
}

}  // namespace tessadeck::workspace::cards
