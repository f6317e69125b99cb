#pragma once
// The connection page's workspace step: every Connect deletes the contacts workspace file and
// builds and seeds a new one (seed_workspace.hpp); the caller then loads the program-wide
// workspace objects (load_workspace_objects.hpp) only when this step answered true.
//
// CMake target: tlworkspace. Include "workspace/create_workspace.hpp".

#include <string>

namespace workspace {

inline constexpr const char* kWorkspaceFileName = "myContacts.wks";

inline constexpr const char* kCreateFailedTitle = "Creating new workspace";
inline constexpr const char* kCreateFailedText =
    "A new workspace could not be created!\r\nCheck available diskspace or folder privileges and try again.";
inline constexpr const char* kCreateMethod = "FrmConnect.CreateWorkSpace";
inline constexpr const char* kCreateFailedLog = "Failed to Create Transfer Workspace.";

// The workspace file's path: the program folder (globals::ProgramFolder()), a "/" unless the
// folder already ends with one, and kWorkspaceFileName.
std::string WorkspaceFilePath();

// Deletes any file at WorkspaceFilePath() (a read-only file is refused, not forced), shows the
// hourglass and builds the new workspace (dbcreate::CreateContactsDB). A failed build (after the
// builder's own error box) gives a warning box titled kCreateFailedTitle with kCreateFailedText
// and false; the partly built file stays. A build that succeeds sets globals::ManagerUserName
// and ManagerPassword to the program's default-manager settings and globals::WorkspacePath to
// the path, seeds the workspace (SeedWorkspace) and answers true.
//
// Any error on the way (the old file cannot be deleted, a seeding step fails) is logged through
// HandleError with kCreateMethod and kCreateFailedLog, without a box, and the answer is false;
// rows already seeded stay in the file. On every way out the default pointer is restored and
// no seeding object is left held. Never raises.
bool CreateWorkSpace() noexcept;

}  // namespace workspace
