// The Connect steps of the program: the company-file checks of the data-source module and the
// workspace's creation, seeding and loading.

#include "pages/connect_steps.hpp"

#include <cstdlib>
#include <utility>

#include "datasource/company_file_checks.hpp"
#include "pages/frm_connect.hpp"
#include "state/globals.hpp"
#include "workspace/create_workspace.hpp"
#include "workspace/load_workspace_objects.hpp"

namespace pages {

namespace {

class ProgramConnectSteps final : public ConnectSteps {
public:
    explicit ProgramConnectSteps(ProgramPages& pages) {
        // Once the driver's installer is started the program ends: its pages unload (the
        // connection page's unload handler unloads the others) and the process exits.
        previousEndProgram_ = datasource::setEndProgramHandler([&pages] {
            if (pages.connect) pages.connect->Unload();
            globals::ReleaseObjects();
            std::exit(0);
        });
    }
    ~ProgramConnectSteps() override { datasource::setEndProgramHandler(std::move(previousEndProgram_)); }

    bool MYOBExists(const std::string& companyFile) override { return datasource::MYOBExists(companyFile); }
    bool AOExists(const std::string& companyFile) override { return datasource::AOExists(companyFile); }
    bool CreateWorkSpace() override { return workspace::CreateWorkSpace(); }
    void LoadWorkspaceObjects() override { workspace::LoadWorkspaceObjects(); }

private:
    datasource::EndProgramHandler previousEndProgram_;
};

}  // namespace

std::unique_ptr<ConnectSteps> makeConnectSteps(ProgramPages& pages) {
    return std::make_unique<ProgramConnectSteps>(pages);
}

}  // namespace pages
