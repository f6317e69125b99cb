#pragma once
// clsLyrManager and clsLyrManagerColl: the Managers table on the table frame. A manager
// record keeps no loaded copy that matters: Update selects its row by the current ManagerID.
// Its Password let stores the password's salted hash (manager_password.hpp), never the clear
// text, unless mbLoading is set: a record being filled from the workspace takes the stored
// hash as it is, so writing a loaded record back stores the same hash again.

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/workspace_managers.hpp"

namespace tessadeck::workspace {

struct ManagersCol {
    enum : int { MANAGERS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
const frame::TableDecl& ManagersDecl();

class ManagerRecord final : public frame::TableRecord<ManagerRecord, _clsLyrManager> {
public:
    ManagerRecord() : TableRecord(ManagersDecl()) {}
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, AccessLevel)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, Username)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, ContactID)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, ManagerID)
    TESSADECK_COLUMN_OVERRIDES(ManagersCol, Other)
    void let_Password(const vb::Variant& vData) override;
    vb::Variant get_Password() override { return state_.get(ManagersCol::Password); }
};

TESSADECK_COLLECTION_CLASS(ManagerCollection, _clsLyrManagerColl, ManagerRecord, _clsLyrManager, const vb::Variant&,
                           ManagersDecl())

}  // namespace tessadeck::workspace
