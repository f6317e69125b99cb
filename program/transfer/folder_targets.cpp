#include "transfer/folder_targets.hpp"

#include "log/error_handler.hpp"
#include "outlook/object_model.hpp"
#include "transfer/outlook_access.hpp"

namespace transfer {

namespace {

using Dispatch = com::ComPtr<com::IDispatch>;

// What Folders(name) raises for a folder that does not exist: the ordinary case before the folder is created, so it is
// neither remembered nor logged.
constexpr std::int32_t kObjectNotFound = -2147221233;  // 0x8004010F

// Logs the error being handled as skipped and keeps it as the target's cause. `folder` names the folder as the log line
// shows it: "\"MYOB Customers\" in Contacts".
void skipPast(FolderTarget& target, const std::string& folder, const char* step) {
    const vb::Error e = vb::currentError();
    merrorhandler::WriteLog("Could not " + std::string(step) + " the folder " + folder + ", skipped: " +
                            e.description() + " (Error No: " + std::to_string(e.number()) + ")");
    if (!target.cause) target.cause = e;
}

void takeItems(FolderTarget& target, com::IDispatch& folder, const std::string& where) {
    try {
        target.items = objectOrNothing(com::get(&folder, "Items"));
    } catch (...) {
        skipPast(target, where, "open the items of");
    }
}

// The items of the contacts folder's sub-folder `name`, created when missing and `create` holds; no items when neither
// found nor created. The cause kept (folder_targets.hpp) is the look-up's first, being the root of a creation's
// failure.
FolderTarget openSubFolder(com::IDispatch& contacts, const std::string& contactsName, const std::string& name,
                           bool create) {
    FolderTarget target;
    const std::string where = "\"" + name + "\" in " + contactsName;
    Dispatch folders;
    try {
        folders = objectOrNothing(com::get(&contacts, "Folders"));
    } catch (...) {
        skipPast(target, where, "look up");
        return target;
    }
    Dispatch folder;
    try {
        folder = objectOrNothing(com::getDefault(folders.get(), {vb::Variant(name)}));
    } catch (...) {
        if (vb::currentError().number() != kObjectNotFound) skipPast(target, where, "open");
    }
    if (!folder && create) {
        try {
            folder = objectOrNothing(
                com::call(folders.get(), "Add", {vb::Variant(name), vb::Variant(outlook::olFolderContacts)}));
        } catch (...) {
            skipPast(target, where, "create");
        }
    }
    if (folder) takeItems(target, *folder, where);
    return target;
}

}  // namespace

FolderTargets OpenFolderTargets(com::IDispatch& contacts, const std::string& contactsName, bool perKindFolders,
                                bool accountantsOffice, const KindFlags& wanted) {
    FolderTargets targets;
    if (!perKindFolders) {
        FolderTarget all;
        takeItems(all, contacts, "\"" + contactsName + "\"");
        targets.fill(all);
        return targets;
    }
    for (std::size_t i = 0; i < kCardKinds.size(); ++i) {
        const CardKindTraits& kind = kCardKinds[i];
        targets[i] = openSubFolder(contacts, contactsName, accountantsOffice ? kind.aoFolder : kind.folder,
                                   wanted[i] && (kind.createdInAoMode || !accountantsOffice));
    }
    return targets;
}

}  // namespace transfer
