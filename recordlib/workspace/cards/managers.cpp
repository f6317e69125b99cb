// The Managers table declared on the table frame: every value is written quoted but the row
// key, the SET list names the access level "Accesslevel", Refresh leaves an absent contact or
// key unset and reads the texts joined to "".

#include "managers.hpp"

#include <algorithm>

#include "manager_password.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

using frame::Column;
using frame::ColumnName;
using frame::KeyValue;
using frame::RowFailure;
using frame::TableDecl;

namespace {
constexpr Column kManagersColumns[] = {MANAGERS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsManagers)};
using MC = ManagersCol;
// Same columns, in the same order, as selectList below.
constexpr int kManagersRead[] = {MC::ContactID, MC::ManagerID, MC::Username, MC::Password, MC::AccessLevel, MC::Other};
// Password's value here is only what let_Password left: a stored-form hash, or Empty or Null.
constexpr int kManagersInsert[] = {MC::Password, MC::ContactID, MC::Username, MC::AccessLevel, MC::Other};
constexpr int kManagersUpdate[] = {MC::ContactID, MC::Username, MC::Password, MC::AccessLevel, MC::Other};
constexpr ColumnName kManagersUpdateNames[] = {{MC::AccessLevel, "Accesslevel"}};
}  // namespace

// Unlike the role decls, this one sets no readBackColumn and keys its collection by ManagerID.
constexpr TableDecl ManagersDecl{
    .table = "Managers",
    .columns = kManagersColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = MC::ManagerID,
    .updateKeyValue = KeyValue::Current,
    .updateLabel = " (clsManagers.Update)",
    .updateNames = kManagersUpdateNames,
    .collectionKey = MC::ManagerID,
    .labels = TESSADECK_COLLECTION_LABELS(clsManagersColl, clsManagers),
    .selectOrder = kManagersRead,
    .insertOrder = kManagersInsert,
    .updateOrder = kManagersUpdate,
    .selectList = "ContactID, ManagerID, Username, Password, AccessLevel, Other ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::EndRefresh,
    .readBackKey = "SELECT MAX(ManagerID) FROM Managers",
};

// A stored form qualifies only if it equals this row's loaded Password exactly or is a hash this
// object made. A hash copied from another manager's row is therefore hashed again like clear text.
bool ManagerRecord::isOwnHash(const std::string& text) const {
    if (!isStoredManagerPassword(text)) return false;
    const vb::Variant& loaded = state_.loaded(ManagersCol::Password);
    if (loaded.isString() && loaded.str() == text) return true;
    return std::find(madeHashes_.begin(), madeHashes_.end(), text) != madeHashes_.end();
}

void ManagerRecord::let_Password(const vb::Variant& vData) {
    if (vb::isEmptyValue(vData)) {
        state_.let(ManagersCol::Password, vData);
        return;
    }
    // Example: letting "secret" stores a new 49-character hash and appends it to madeHashes_.
    // Letting that same value back later matches isOwnHash, so it is kept rather than hashed
    // again. Each let of clear text adds a hash, and none is removed.
    const std::string stored = vb::trapped(" (clsManagers.Password)", [&] {
        std::string text = vData.toString();
        if (isOwnHash(text)) return text;
        std::string hash = hashManagerPassword(text);
        madeHashes_.push_back(hash);
        return hash;
    });
    state_.let(ManagersCol::Password, vb::Variant(stored));
}

}  // namespace tessadeck::workspace
