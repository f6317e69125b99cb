// Items: adds new contact items to its folder and finds stored ones through the folder's index.

#include "items_object.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/object.hpp"
#include "contact_item_object.hpp"
#include "type_argument.hpp"

namespace contactstore::server {
namespace {

class ItemsObject final : public com::Object<ItemsObject, outlook::_Items> {
public:
    explicit ItemsObject(std::shared_ptr<Folder> folder) : folder_(std::move(folder)) {}
    // A caller that lets go of a folder's items is done saving into it for now: what it saved
    // is made durable and put in place here, even while something else still holds the folder.
    // A release cannot raise: a batch that cannot be made durable is discarded, never put in
    // place; a caller that must know calls MAPIFolder.Flush before letting go.
    ~ItemsObject() override { folder_->flushQuietly(); }

    com::ComPtr<outlook::_ContactItem> Add(vb::Variant type) override {
        requireTypeArgument(type, outlook::olContactItem, "contact items");
        return makeNewContactItemObject(*folder_, saved_);
    }

    // Ends any search under way; FindNext goes on from the match returned, and finds nothing after a miss or a raise.
    com::ComPtr<outlook::_ContactItem> Find(const std::string& filter) override {
        search_.reset();
        std::optional<ContactItem> found = folder_->find(filter, {}, passedOver());
        if (!found) return {};
        search_ = Search{filter, found->fileName()};
        return makeContactItemObject(std::move(*found), saved_);
    }

    com::ComPtr<outlook::_ContactItem> FindNext() override {
        if (!search_) return {};
        std::optional<ContactItem> found = folder_->find(search_->filter, search_->lastFound, passedOver());
        if (!found) {
            search_.reset();
            return {};
        }
        search_->lastFound = found->fileName();
        return makeContactItemObject(std::move(*found), saved_);
    }

    bool get_PassOverSaved() override { return passOverSaved_; }
    void let_PassOverSaved(bool passOver) override { passOverSaved_ = passOver; }

    int32_t get_Count() override { return countOf(folder_->count()); }

    // A stored item by 1-based position in the folder's item order.
    com::ComPtr<outlook::_ContactItem> get_Item(const vb::Variant& index) override {
        const std::vector<std::string> files = folder_->itemFileNames();
        const int32_t position = index.toLong();
        if (position < 1 || static_cast<std::size_t>(position) > files.size()) vb::raise(vb::err::SubscriptOutOfRange);
        return makeContactItemObject(folder_->item(files[static_cast<std::size_t>(position) - 1]), saved_);
    }

    com::ComPtr<com::IEnumVariant> get_NewEnum() override {
        std::vector<vb::Variant> items;
        for (const std::string& file : folder_->itemFileNames()) {
            com::ComPtr<outlook::_ContactItem> item = makeContactItemObject(folder_->item(file), saved_);
            items.emplace_back(static_cast<com::IDispatch*>(item.get()));
        }
        return com::make<com::SnapshotEnum>(std::move(items))->self();
    }

private:
    static int32_t countOf(std::size_t n) {
        if (n > static_cast<std::size_t>(INT32_MAX)) vb::raise(vb::err::Overflow);
        return static_cast<int32_t>(n);
    }

    struct Search {
        std::string filter;
        std::string lastFound;  // file name of the match returned last
    };

    const SavedFiles* passedOver() const { return passOverSaved_ ? saved_.get() : nullptr; }

    std::shared_ptr<Folder> folder_;
    std::optional<Search> search_;
    const std::shared_ptr<SavedFiles> saved_ = std::make_shared<SavedFiles>();
    bool passOverSaved_ = false;
};

}  // namespace

com::ComPtr<outlook::_Items> makeItemsObject(std::shared_ptr<Folder> folder) {
    return com::make<ItemsObject>(std::move(folder))->self();
}

}  // namespace contactstore::server
