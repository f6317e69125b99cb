/*
 * Gives the process one DBEngine whose Jet workspace at index 0 is made on first use and carries
 * CreateDatabase and OpenDatabase, while CreateWorkspace makes a new workspace of either kind on
 * each call.
 */
#include <memory>

#include "dao/dao.hpp"
#include "jet_errors.hpp"
#include "jet_workspace.hpp"
#include "odbc_workspace.hpp"

namespace dao {
namespace {

class Engine final : public DBEngine {
public:
    std::shared_ptr<Workspace> Workspaces(int index) override {
        // Only index 0 exists; any other raises item not found.
        if (index != 0) jet::raise(jet::kItemNotFound, jet::kWorkspace);
        return defaultWorkspace();
    }
    std::shared_ptr<Workspace> CreateWorkspace(const std::string& name, const std::string&, const std::string&,
                                               int16_t type) override {
        // user and password are not used; any type other than dbUseODBC, dbUseJet included, gives
        // a Jet workspace.
        if (type == dbUseODBC) return std::make_shared<OdbcWorkspace>(name);
        return std::make_shared<JetWorkspace>(name);
    }
    std::shared_ptr<Database> CreateDatabase(const std::string& path, const std::string& locale, int32_t) override {
        return defaultWorkspace()->CreateDatabase(path, locale);
    }
    std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                           const std::string& connect) override {
        return defaultWorkspace()->OpenDatabase(path, exclusive, readOnly, connect);
    }

private:
    std::shared_ptr<JetWorkspace> defaultWorkspace() {
        // Made on the first call and kept, so every later call gets the same workspace.
        if (!default_) default_ = std::make_shared<JetWorkspace>("#Default Workspace#");
        return default_;
    }
    std::shared_ptr<JetWorkspace> default_;
};

}  // namespace

DBEngine& engine() {
    static Engine e;
    return e;
}

}  // namespace dao
