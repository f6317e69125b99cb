#include "workspace/create_workspace.hpp"

#include "dbcreate/db_create.hpp"
#include "log/error_handler.hpp"
#include "log/program_folder.hpp"
#include "seam/message_box.hpp"
#include "shell/file_system_object.hpp"
#include "state/globals.hpp"
#include "state/program_settings.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"
#include "workspace/seed_workspace.hpp"

namespace workspace {

namespace {

constexpr const char* kProgramTitle = "Tessaline";

// The objects the seeding holds while it runs. A seeding that stopped half-way leaves them
// assigned; letting them go keeps no connection open on a workspace that did not come about.
void releaseSeedingObjects() noexcept {
    globals::CompanyInfoRec.reset();
    globals::CurrentManager.reset();
    globals::ManagersColl.reset();
    globals::AddressTagsColl.reset();
    globals::PhoneTagsColl.reset();
}

}  // namespace

std::string WorkspaceFilePath() {
    std::string path = globals::ProgramFolder();
    if (path.empty() || path.back() != '/') path += '/';
    return path + kWorkspaceFileName;
}

bool CreateWorkSpace() noexcept {
    bool created = false;
    try {
        const std::string path = WorkspaceFilePath();
        {
            const shell::FileSystemObject fso;
            if (fso.FileExists(path)) fso.DeleteFile(path);
        }
        vb::SetMousePointer(vb::vbHourglass);
        if (dbcreate::CreateContactsDB(path)) {
            vb::SetMousePointer(vb::vbDefault);
            seam::MsgBox(kCreateFailedText, seam::vbExclamation + seam::vbOKOnly, kCreateFailedTitle);
        } else {
            globals::ManagerUserName = settings::DefaultManagerUserName();
            globals::ManagerPassword = settings::DefaultManagerPassword();
            globals::WorkspacePath = path;
            SeedWorkspace();
            created = true;
        }
    } catch (...) {
        created = false;
        try {
            const vb::Error e = vb::currentError(kProgramTitle);
            merrorhandler::HandleError(e.number(), e.description(), kCreateMethod, kCreateFailedLog,
                                       merrorhandler::kErrorBoxStyle, merrorhandler::kLogOnly);
        } catch (...) {
            // Out of memory while reporting: the step still fails quietly.
        }
    }
    if (!created) releaseSeedingObjects();
    try {
        vb::SetMousePointer(vb::vbDefault);
    } catch (...) {
        // The host's pointer hook failed; the step's result stands.
    }
    return created;
}

}  // namespace workspace
