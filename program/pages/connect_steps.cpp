// The Connect steps of this build. The company-file checks come from the data-source module
// when the build has it; the workspace's creation, seeding and loading need the record
// library's card classes. A step whose module is missing fails the way the step itself fails,
// through its own error trap, so the user meets the step's own failure path and never a
// pretended success.

#include "pages/connect_steps.hpp"

#include <cstdlib>
#include <utility>

#include "log/error_handler.hpp"
#include "pages/frm_connect.hpp"
#include "state/globals.hpp"
#include "vb/error.hpp"

#if TESSALINE_HAVE_DATASOURCE
#include "datasource/company_file_checks.hpp"
#endif
#if TESSALINE_HAVE_WORKSPACE
#include "workspace/create_workspace.hpp"
#include "workspace/load_workspace_objects.hpp"
#endif

namespace pages {

namespace {

[[maybe_unused]] constexpr const char* kChecksMissing = "The company-file checks are not part of this build.";
[[maybe_unused]] constexpr const char* kWorkspaceMissing = "The workspace step is not part of this build.";

class BuildConnectSteps final : public ConnectSteps {
public:
    explicit BuildConnectSteps([[maybe_unused]] ProgramPages& pages) {
#if TESSALINE_HAVE_DATASOURCE
        // Once the driver's installer is started the program ends: its pages unload (the
        // connection page's unload handler unloads the others) and the process exits.
        previousEndProgram_ = datasource::setEndProgramHandler([&pages] {
            if (pages.connect) pages.connect->Unload();
            globals::ReleaseObjects();
            std::exit(0);
        });
#endif
    }
    ~BuildConnectSteps() override {
#if TESSALINE_HAVE_DATASOURCE
        datasource::setEndProgramHandler(std::move(previousEndProgram_));
#endif
    }

#if TESSALINE_HAVE_DATASOURCE
    bool MYOBExists(const std::string& companyFile) override { return datasource::MYOBExists(companyFile); }
    bool AOExists(const std::string& companyFile) override { return datasource::AOExists(companyFile); }
#else
    bool MYOBExists(const std::string&) override {
        merrorhandler::HandleError(kStepMissing, kChecksMissing, "FrmConnect.MYOBExists",
                                   "Failed to Create MYOB DSN Bad companyfile or ODBC installation.",
                                   merrorhandler::kErrorBoxStyle, merrorhandler::kLogOnly);
        return false;
    }
    bool AOExists(const std::string&) override {
        merrorhandler::HandleError(kStepMissing, kChecksMissing, "FrmConnect.AOExists",
                                   "Failed to Create AO DSN Bad DBC or Fox ODBC installation.",
                                   merrorhandler::kErrorBoxStyle, merrorhandler::kLogOnly);
        return false;
    }
#endif

#if TESSALINE_HAVE_WORKSPACE
    bool CreateWorkSpace() override { return workspace::CreateWorkSpace(); }
    void LoadWorkspaceObjects() override { workspace::LoadWorkspaceObjects(); }
#else
    bool CreateWorkSpace() override {
        merrorhandler::HandleError(kStepMissing, kWorkspaceMissing, "FrmConnect.CreateWorkSpace",
                                   "Failed to Create Transfer Workspace.", merrorhandler::kErrorBoxStyle,
                                   merrorhandler::kLogOnly);
        return false;
    }
    void LoadWorkspaceObjects() override { vb::RaiseError(kStepMissing, "Tessaline", kWorkspaceMissing); }
#endif

private:
#if TESSALINE_HAVE_DATASOURCE
    datasource::EndProgramHandler previousEndProgram_;
#endif
};

}  // namespace

std::unique_ptr<ConnectSteps> makeConnectSteps(ProgramPages& pages) {
    return std::make_unique<BuildConnectSteps>(pages);
}

}  // namespace pages
