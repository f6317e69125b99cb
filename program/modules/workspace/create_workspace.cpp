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
            merrorhandler::LogError(vb::currentError(merrorhandler::kProgramTitle), kCreateMethod, kCreateFailedLog);
        } catch (...) {
            // Out of memory while reporting: the step still fails quietly.
        }
    }
    // A seeding that stopped half-way leaves its objects assigned; letting them go keeps no
    // connection open on a workspace that did not come about.
    if (!created) ReleaseSeedingObjects();
    try {
        vb::SetMousePointer(vb::vbDefault);
    } catch (...) {
        // The host's pointer hook failed; the step's result stands.
    }
    return created;
}

}  // namespace workspace
