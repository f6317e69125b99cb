#pragma once
// The tag-resolved views: clsCAddress / clsCAddressColl over Addresses and AddressTags, and
// clsCPhone / clsCPhoneColl over Phones and PhoneTags.
//
// An item holds the values of one row plus the text of its tag (no loading flag, no loaded
// values; Null refused with 94). A collection holds no connection: every member that reads or
// writes creates the table collections it needs and releases them before it returns.
//   Refresh  reads the rows of RefreshFilter and holds each item under its tag text, the
//            first row of each tag text winning; it reports no error (a failing step is
//            skipped), and replaces the held items only once both tables have been read.
//   Add      holds the caller's own item under its tag id as decimal text; writes nothing.
//   Remove   deletes rows through a new table collection; the held items stay as they are.
// Members that yield (through the table collections they refresh) hold a reference to their
// own object, so a handler releasing the last outside reference cannot free it mid-call. The
// tables one member reads or writes share one workspace connection.

#include <span>
#include <string>

#include "held_collection.hpp"
#include "tessadeck/workspace_views.hpp"
#include "workspace_tables.hpp"

namespace tessadeck::workspace {

struct CAddressCol {
    enum : int { CADDRESS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
struct CPhoneCol {
    enum : int { CPHONE_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
extern const frame::TableDecl CAddressDecl;
extern const frame::TableDecl CPhoneDecl;

#define TESSADECK_VIEW_ITEM_CLASS(Impl, Iface, COLUMNS, Cols, decl)      \
    class Impl final : public com::Object<Impl, Iface> {                 \
    public:                                                              \
        Impl() : state_(decl) {}                                         \
        COLUMNS(TESSADECK_COLUMN_OVERRIDES, Cols)                        \
        bool Update() override;                                          \
        static constexpr std::string_view kPropertyColumns[] = {         \
            COLUMNS(TESSADECK_PROPERTY_NAME, _)};                        \
        static const frame::TableDecl& propertyDecl() { return decl; }   \
        frame::RecordState& state() { return state_; }                   \
                                                                         \
    private:                                                             \
        frame::RecordState state_;                                       \
    };

TESSADECK_VIEW_ITEM_CLASS(CAddressItem, _clsCAddress, CADDRESS_COLUMNS, CAddressCol, CAddressDecl)
TESSADECK_VIEW_ITEM_CLASS(CPhoneItem, _clsCPhone, CPHONE_COLUMNS, CPhoneCol, CPhoneDecl)

// How one view collection labels its members.
struct ViewLabels {
    HeldLabels held;
    const char *add, *remove;
};

struct AddressViewTraits {
    using CollIface = _clsCAddressColl;
    using ItemIface = _clsCAddress;
    using Item = CAddressItem;
    using Tags = AddressTagsCollection;
    using TagRecord = AddressTagsRecord;
    using Rows = AddressesCollection;
    using RowRecord = AddressesRecord;
    // The row's values an item takes, in the order it takes them.
    static constexpr std::string_view kCopied[] = {"AddressID", "Street",  "City",      "Country",
                                                   "Zip",       "Mailing", "ContactID", "AddressTagID"};
    static constexpr std::string_view kTagId = "AddressTagID";
    static constexpr std::string_view kTagText = "AddressTagString";
    static constexpr std::string_view kItemTag = "AddressTag";
    static constexpr ViewLabels kLabels{{" (clsAddressesColl.RefreshFilter)", " (clsAddressesColl.SortOrder)",
                                         " (clsAddressesColl.Count)", " (clsCAddressColl.Item)"},
                                        " (clsCAddressColl.Add)", " (clsCAddress.Delete)"};
    static constexpr com::GUID kWrittenRowsViewIid = com::guid("{5B0F3A8E-2C41-4D7A-9E63-0A8C1F27B4D5}");
};

struct PhoneViewTraits {
    using CollIface = _clsCPhoneColl;
    using ItemIface = _clsCPhone;
    using Item = CPhoneItem;
    using Tags = PhoneTagsCollection;
    using TagRecord = PhoneTagsRecord;
    using Rows = PhonesCollection;
    using RowRecord = PhonesRecord;
    static constexpr std::string_view kCopied[] = {"PhoneID", "PhoneNum", "ContactID", "PhoneTagID"};
    static constexpr std::string_view kTagId = "PhoneTagID";
    static constexpr std::string_view kTagText = "PhoneTagString";
    static constexpr std::string_view kItemTag = "PhoneTag";
    static constexpr ViewLabels kLabels{{" (clsPhonesColl.RefreshFilter)", " (clsPhonesColl.SortOrder)",
                                         " (clsPhonesColl.Count)", " (clsPhonesColl.Item)"},
                                        " (clsCPhoneColl.Add)", " (clsPhones.Delete)"};
    static constexpr com::GUID kWrittenRowsViewIid = com::guid("{C2E9174B-6F0D-4B38-A5D2-93E1B7406F1C}");
};

// What the library's own views take, in place of reading them, from a card whose rows the deck
// has just written: the rows as a Refresh would read them back. Reached by QueryInterface, so a
// view that a caller implemented is refreshed through its public Refresh instead.
template <class Traits>
struct WrittenRowsView : com::IUnknown {
    static constexpr com::GUID iid = Traits::kWrittenRowsViewIid;
    // Holds what Refresh with RefreshFilter `filter` would hold if the rows of the view's table
    // under that filter were `rows` (records of the table, in row order) and the tags `tags` (tag
    // records under their ids as decimal text); the filter is stored as RefreshFilter.
    virtual void holdWrittenRows(const std::string& filter, std::span<const vb::Variant> rows,
                                 const vb::Collection& tags) = 0;

protected:
    ~WrittenRowsView() = default;
};

template <class Traits>
class TagViewCollection final
    : public HeldCollection<TagViewCollection<Traits>, typename Traits::CollIface, typename Traits::ItemIface,
                            const vb::Variant&, WrittenRowsView<Traits>> {
public:
    using ItemIface = typename Traits::ItemIface;
    static HeldLabels heldLabels() { return Traits::kLabels.held; }

    bool Add(com::ComPtr<ItemIface>& item) override;
    void Refresh() override;
    bool Remove(const std::string& vsFilter) override;

    void holdWrittenRows(const std::string& filter, std::span<const vb::Variant> rows,
                         const vb::Collection& tags) override;

private:
    // The items made of `rows`, in order, each under its tag text (the first row of a tag text
    // wins), the tag texts looked up in `tags` (none: every tag text stays empty); a value that
    // cannot be taken over is left out.
    static vb::Collection itemsOf(std::span<const vb::Variant> rows, const vb::Collection* tags);
};

using CAddressCollection = TagViewCollection<AddressViewTraits>;
using CPhoneCollection = TagViewCollection<PhoneViewTraits>;

}  // namespace tessadeck::workspace
