#pragma once
// clsLyrManager and clsLyrManagerColl: the Managers table on the table frame. A manager record
// keeps no loaded copy that matters: Update selects its row by the current ManagerID. Password:
// whatever mbLoading says, a password given to the let is kept only as its salted hash
// (manager_password.hpp), so no clear text reaches a statement. The one exception is a hash this
// record itself read from its row (Refresh fills the record without the let) or made: that one is
// kept as it is, so writing back the value read keeps the credential. Any other text, one in the
// stored form included, is taken as a new clear password and hashed: a caller cannot put a hash of
// its choosing (another manager's, say) into the column. Empty and Null are kept as given, never written.

#include <string>
#include <vector>

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/workspace_managers.hpp"

namespace tessadeck::workspace {

struct ManagersCol {
    enum : int { MANAGERS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
extern const frame::TableDecl ManagersDecl;

class ManagerRecord final : public frame::TableRecord<ManagerRecord, _clsLyrManager> {
public:
    ManagerRecord() : TableRecord(ManagersDecl) {}
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, AccessLevel)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, Username)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, ContactID)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, ManagerID)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, Other)
    void let_Password(const vb::Variant& vData) override;
    vb::Variant get_Password() override { return state_.get(ManagersCol::Password); }

private:
    // A stored hash this record read from its row or made itself.
    bool isOwnHash(const std::string& text) const;

    std::vector<std::string> madeHashes_;
};

TESSADECK_COLLECTION_CLASS(ManagerCollection, _clsLyrManagerColl, ManagerRecord, _clsLyrManager, const vb::Variant&,
                           ManagersDecl)

}  // namespace tessadeck::workspace
