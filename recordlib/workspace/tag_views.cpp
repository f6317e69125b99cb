#include "tag_views.hpp"

#include <array>
#include <iterator>

#include "com/create.hpp"
#include "shared_workspace_connection.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

using frame::Column;
using frame::TableDecl;

namespace {

constexpr Column kCAddressColumns[] = {CADDRESS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsAddresses)};
constexpr Column kCPhoneColumns[] = {CPHONE_COLUMNS(TESSADECK_CHECKED_COLUMN, clsPhone)};

// Tag texts compare exactly, letter case included; Empty equals the empty text.
bool sameTagText(const vb::Variant& a, const vb::Variant& b) { return a.text() == b.text(); }

// The id of the tag whose text is `text`: the tag under `id` when its text agrees, else the
// first tag in table order with that text, else `id` unchanged. A tag that `id` does not name
// (an empty id included) is an error of the tag collection.
template <class Tags>
vb::Variant tagIdFor(Tags& tags, const vb::Variant& id, const vb::Variant& text, std::string_view idName,
                     std::string_view textName) {
    auto named = tags.get_Item(vb::Variant(id.text()));
    if (sameTagText(com::get(named.get(), textName), text)) return id;
    for (const vb::Variant& tag : tags.items())
        if (sameTagText(com::get(tag.object(), textName), text)) return com::get(tag.object(), idName);
    return id;
}

// The columns of `decl` named `names`, in order (-1 for a name no column has).
template <size_t N>
using ColumnsOf = std::array<int, N>;
template <size_t N>
ColumnsOf<N> columnsNamed(const TableDecl& decl, const std::string_view (&names)[N]) {
    ColumnsOf<N> columns{};
    for (size_t i = 0; i < N; ++i) columns[i] = frame::columnNamed(decl, names[i]);
    return columns;
}

}  // namespace

// Item classes have no table: the decl carries their columns and labels only.
constexpr TableDecl CAddressDecl{.columns = kCAddressColumns, .updateKey = 0, .collectionKey = -1};
constexpr TableDecl CPhoneDecl{.columns = kCPhoneColumns, .updateKey = 0, .collectionKey = -1};

bool CAddressItem::Update() {
    return vb::trapped(" (clsCAddress.Update)", [&] {
        const auto keepAlive = self();  // refreshing the tags yields
        const SharedWorkspaceConnection operation;
        auto tags = com::make<AddressTagsCollection>();
        tags->Refresh();
        let_AddressTagID(tagIdFor(*tags, get_AddressTagID(), get_AddressTag(), "AddressTagID", "AddressTagString"));
        auto row = com::make<AddressesRecord>();
        row->let_AddressID(get_AddressID());
        row->let_Street(get_Street());
        row->let_City(get_City());
        row->let_Zip(get_Zip());
        row->let_Country(get_Country());
        row->let_ContactID(get_ContactID());
        row->let_AddressTagID(get_AddressTagID());
        row->let_Mailing(get_Mailing());
        return row->Update();
    });
}

// The phone row is written by its loaded key, so the record is filled while loading.
bool CPhoneItem::Update() {
    return vb::trapped(" (clsPhone.Update)", [&] {
        const auto keepAlive = self();
        const SharedWorkspaceConnection operation;
        auto tags = com::make<PhoneTagsCollection>();
        tags->Refresh();
        let_PhoneTagID(tagIdFor(*tags, get_PhoneTagID(), get_PhoneTag(), "PhoneTagID", "PhoneTagString"));
        auto row = com::make<PhonesRecord>();
        row->let_mbLoading(true);
        row->let_ContactID(get_ContactID());
        row->let_PhoneID(get_PhoneID());
        row->let_PhoneNum(get_PhoneNum());
        row->let_PhoneTagID(get_PhoneTagID());
        row->let_mbLoading(false);
        return row->Update();
    });
}

template <class Traits>
bool TagViewCollection<Traits>::Add(com::ComPtr<ItemIface>& item) {
    return vb::trapped(Traits::kLabels.add, [&] {
        if (!item) vb::raise(vb::err::ObjectNotSet);
        const std::string key = com::get(item.get(), Traits::kTagId).text();
        this->items_.held.AddKeyed(vb::Variant(static_cast<com::IDispatch*>(item.get())), key);
        return true;
    });
}

template <class Traits>
void TagViewCollection<Traits>::Refresh() {
    const auto keepAlive = this->self();  // the table collections yield once per row
    const SharedWorkspaceConnection operation;
    com::ComPtr<typename Traits::Tags> tags;
    try {
        tags = com::make<typename Traits::Tags>();
        tags->Refresh();
    } catch (const vb::Error&) {
        // Without tags every item keeps an empty tag text; with the tags read before a failure,
        // those are found.
    }
    // Each step is given up on its own: an unopenable database gives no table, a refused
    // filter an empty one; rows read before a later failure are kept.
    com::ComPtr<typename Traits::Rows> table;
    try {
        table = com::make<typename Traits::Rows>();
        table->let_RefreshFilter(this->items_.filter);
    } catch (const vb::Error&) {
    }
    try {
        if (table) table->Refresh();
    } catch (const vb::Error&) {
    }
    const std::vector<vb::Variant> rows = table ? table->items() : std::vector<vb::Variant>{};
    // Put in place whole, once both tables have been read.
    this->items_.held = itemsOf(rows, tags ? &tags->held() : nullptr);
}

template <class Traits>
void TagViewCollection<Traits>::holdWrittenRows(const std::string& filter, std::span<const vb::Variant> rows,
                                                const vb::Collection& tags) {
    this->items_.filter = filter;
    this->items_.held = itemsOf(rows, &tags);
}

template <class Traits>
vb::Collection TagViewCollection<Traits>::itemsOf(std::span<const vb::Variant> rows, const vb::Collection* tags) {
    // Properties are read and written through the records' states where they are their
    // columns (frame::columnStateOf), by name otherwise: the same values for less.
    using RowRecord = typename Traits::RowRecord;
    using Item = typename Traits::Item;
    static const ColumnsOf<std::size(Traits::kCopied)> rowCopied = columnsNamed(RowRecord::propertyDecl(), Traits::kCopied);
    static const ColumnsOf<std::size(Traits::kCopied)> itemCopied = columnsNamed(Item::propertyDecl(), Traits::kCopied);
    static const int rowTagId = frame::columnNamed(RowRecord::propertyDecl(), Traits::kTagId);
    static const int tagText = frame::columnNamed(Traits::TagRecord::propertyDecl(), Traits::kTagText);
    static const int itemTag = frame::columnNamed(Item::propertyDecl(), Traits::kItemTag);
    // Filled without yielding.
    vb::Collection items;
    for (const vb::Variant& row : rows) {
        auto item = com::make<Item>();
        com::IDispatch* target = static_cast<typename Traits::ItemIface*>(item.get());
        frame::RecordState* const targetState = frame::columnStateOf<Item>(target);
        frame::RecordState* const rowState = row.isObject() ? frame::columnStateOf<RowRecord>(row.object()) : nullptr;
        for (size_t i = 0; i < std::size(Traits::kCopied); ++i) {
            try {
                const std::string_view name = Traits::kCopied[i];
                frame::propertyLet(target, targetState, itemCopied[i], name,
                                   frame::propertyGet(row.object(), rowState, rowCopied[i], name));
            } catch (const vb::Error&) {
            }
        }
        try {
            if (!tags) vb::raise(vb::err::ObjectNotSet);
            const std::string tagKey = frame::propertyGet(row.object(), rowState, rowTagId, Traits::kTagId).text();
            com::IDispatch* const tag = tags->Item(tagKey).object();
            frame::RecordState* const tagState = frame::columnStateOf<typename Traits::TagRecord>(tag);
            frame::propertyLet(target, targetState, itemTag, Traits::kItemTag,
                               frame::propertyGet(tag, tagState, tagText, Traits::kTagText));
        } catch (const vb::Error&) {
            // No such tag: the tag text stays empty.
        }
        try {
            items.AddKeyed(vb::Variant(target), frame::propertyGet(target, targetState, itemTag, Traits::kItemTag).text());
        } catch (const vb::Error&) {
            // A tag text already held: the first row of each tag text wins.
        }
    }
    return items;
}

template <class Traits>
bool TagViewCollection<Traits>::Remove(const std::string& vsFilter) {
    return vb::trapped(Traits::kLabels.remove, [&] {
        const auto keepAlive = this->self();  // the table collection reloads itself, yielding
        const SharedWorkspaceConnection operation;
        auto table = com::make<typename Traits::Rows>();
        table->Remove(vsFilter);
        return true;
    });
}

template class TagViewCollection<AddressViewTraits>;
template class TagViewCollection<PhoneViewTraits>;

}  // namespace tessadeck::workspace
