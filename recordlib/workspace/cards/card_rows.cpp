/*
 * Provides what writing a card's rows needs: the contact filter, the address and phone tag lists,
 * and the Addresses and Phones rows built from a card's views. TagList copies each tag's text and
 * id once, at construction, so idOf scans that copy. optionIdOf, textUnder and firstText go back
 * to the held collection, under the Item label of the table declaration. Tags::read refreshes both
 * tag collections before wrapping them. The two insert functions then use a TagList to turn each
 * item's tag text into a tag id before adding the row.
 */
#include "card_rows.hpp"

#include "com/create.hpp"
#include "sql_text.hpp"

namespace tessadeck::workspace::cards {

// bareNumber supplies the text after the operator; for example a ContactID of 42 gives "ContactID
// = 42".
std::string contactFilter(const vb::Variant& contactID) { return "ContactID = " + frame::bareNumber(contactID); }

namespace {

// Column `column` of `record`: through its state where its properties are the tag table's
// columns (frame::columnStateOf), by name otherwise; the same value for less.
template <class TagRecord>
vb::Variant columnOf(com::IDispatch* record, int column) {
    // The column's declared name is passed along with its index, so the value can still be read by
    // name when the state lookup does not apply.
    return frame::propertyGet(record, frame::columnStateOf<TagRecord>(record), column,
                              TagRecord::propertyDecl().columns[static_cast<size_t>(column)].name);
}

}  // namespace

TagList::TagList(vb::Collection held, const frame::TableDecl& decl, ColumnReader column, int idColumn, int textColumn)
    : held_(std::move(held)), decl_(&decl), column_(column), idColumn_(idColumn), textColumn_(textColumn) {
    // One entry is kept per held tag, so the vector never grows past the collection's count.
    texts_.reserve(static_cast<size_t>(held_.Count()));
    // Collection positions are 1-based, so the loop runs from 1 through Count inclusive, which
    // keeps texts_ in table order.
    for (int32_t position = 1; position <= held_.Count(); ++position) {
        com::IDispatch* const tag = held_.Item(position).object();
        vb::Variant text = column_(tag, textColumn_);
        // A text that is not a String, such as Null, is stored as nullopt so idOf can never match
        // it; the id is stored whatever its type.
        texts_.emplace_back(text.isString() ? std::optional<std::string>(std::move(text).toString()) : std::nullopt,
                            column_(tag, idColumn_));
    }
}

vb::Variant TagList::idOf(const vb::Variant& text) const {
    // The wanted text is converted once, and the scan returns the first match, so duplicate tag
    // texts resolve to the earliest tag.
    const std::string wanted = text.toString();
    for (const auto& [tagText, id] : texts_)
        if (tagText && *tagText == wanted) return id;
    // An Empty Variant means no tag matched, and callers test it with isEmpty.
    return {};
}

vb::Variant TagList::optionIdOf(const vb::Variant& text) const {
    vb::Variant id = idOf(text);
    if (!id.isEmpty()) return id;
    // Position 1 is read inside trapped with the Item label, so an empty tag table raises the
    // collection's error under that label instead of yielding a value.
    const vb::Variant& first = vb::trapped(decl_->labels.item, [&]() -> const vb::Variant& { return held_.Item(1); });
    return column_(first.object(), idColumn_);
}

vb::Variant TagList::textUnder(const vb::Variant& id) const {
    // The id's text form is the collection key, because tags are held under their ids as decimal
    // text.
    return textOf(vb::trapped(decl_->labels.item, [&]() -> const vb::Variant& { return held_.Item(id.text()); }));
}

vb::Variant TagList::firstText() const {
    return textOf(vb::trapped(decl_->labels.item, [&]() -> const vb::Variant& { return held_.Item(1); }));
}

vb::Variant TagList::textOf(const vb::Variant& tag) const { return column_(tag.object(), textColumn_); }

// Both collections are refreshed before they are wrapped, because TagList reads every tag's text
// and id only once, in its constructor.
Tags Tags::read() {
    auto address = com::make<AddressTagsCollection>();
    auto phone = com::make<PhoneTagsCollection>();
    address->Refresh();
    phone->Refresh();
    return Tags{TagList(address->held(), AddressTagsDecl(), &columnOf<AddressTagsRecord>, AddressTagsCol::AddressTagID, AddressTagsCol::AddressTagString),
                TagList(phone->held(), PhoneTagsDecl(), &columnOf<PhoneTagsRecord>, PhoneTagsCol::PhoneTagID, PhoneTagsCol::PhoneTagString)};
}

WrittenRows insertAddressRows(_clsLyrCard& card, const vb::Variant& contactID, const TagList& tags) {
    auto view = card.get_AddressColl();
    // An unset address view raises ObjectNotSet before any row is built.
    if (!view) vb::raise(vb::err::ObjectNotSet);
    // The mail address is read once and compared exactly with each item's tag text; for example,
    // MailAddress "Home" marks only addresses tagged "Home" as "YES".
    const std::string mailAddress = card.get_MailAddress().toString();
    frame::TableWriter<AddressesRecord> table;
    WrittenRows written;
    for (const vb::Variant& entry : com::enumerate(view.get())) {
        auto item = com::ComPtr<com::IDispatch>(entry.object()).as<_clsCAddress>();
        // An entry that is not an address item raises TypeMismatch and stops the loop.
        if (!item) vb::raise(vb::err::TypeMismatch);
        const auto record = com::make<AddressesRecord>();
        com::ComPtr<_clsAddresses> row = record->self();
        row->let_ContactID(contactID);
        const vb::Variant tag = item->get_AddressTag();
        row->let_Mailing(tag.text() == mailAddress ? "YES" : "NO");
        row->let_Street(item->get_Street());
        row->let_City(item->get_City());
        row->let_Country(item->get_Country());
        row->let_Zip(item->get_Zip());
        // Only a tag text found in the tag list writes AddressTagID; otherwise that column is left
        // unset.
        if (vb::Variant id = tags.idOf(tag); !id.isEmpty()) row->let_AddressTagID(id);
        table.add(*record);
        // asStored starts true and becomes false at the first row whose state cannot confirm it
        // loads as stored; later rows cannot set it back to true.
        written.asStored = written.asStored && record->state().loadAsStored();
        // Each row's dispatch interface is kept, so the caller gets the records in the order they
        // were inserted.
        written.records.emplace_back(static_cast<com::IDispatch*>(row.get()));
    }
    return written;
}

// Works like insertAddressRows, but over the phone view, with no Mailing flag.
WrittenRows insertPhoneRows(_clsLyrCard& card, const vb::Variant& contactID, const TagList& tags) {
    auto view = card.get_PhonesColl();
    if (!view) vb::raise(vb::err::ObjectNotSet);
    frame::TableWriter<PhonesRecord> table;
    WrittenRows written;
    for (const vb::Variant& entry : com::enumerate(view.get())) {
        auto item = com::ComPtr<com::IDispatch>(entry.object()).as<_clsCPhone>();
        if (!item) vb::raise(vb::err::TypeMismatch);
        const auto record = com::make<PhonesRecord>();
        com::ComPtr<_clsPhones> row = record->self();
        row->let_ContactID(contactID);
        row->let_PhoneNum(item->get_PhoneNum());
        if (vb::Variant id = tags.idOf(item->get_PhoneTag()); !id.isEmpty()) row->let_PhoneTagID(id);
        table.add(*record);
        written.asStored = written.asStored && record->state().loadAsStored();
        written.records.emplace_back(static_cast<com::IDispatch*>(row.get()));
    }
    return written;
}

}  // namespace tessadeck::workspace::cards
