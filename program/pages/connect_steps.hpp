#pragma once
// The steps of Connect outside the connection page: the source checks with the ODBC data source
// "MYOB", and the workspace's creation, seeding and loading. Each check and the creation report their
// own failures (message boxes, the log) and answer false; the loading lets its errors pass to Connect.

#include <memory>
#include <string>

#include "pages/program_pages.hpp"

namespace pages {

class ConnectSteps {
public:
    virtual ~ConnectSteps() = default;

    // A MYOB company file: the file exists, the data source is created and the company row is
    // read (sets ConnectedCompanyName and ConnectedDataFileCountry).
    virtual bool MYOBExists(const std::string& companyFile) = 0;
    // An Accountants Office container: the file exists and the data source is created.
    virtual bool AOExists(const std::string& companyFile) = 0;
    // Deletes, rebuilds and seeds the workspace; true when it is ready.
    virtual bool CreateWorkSpace() = 0;
    // Creates and refreshes the program-wide workspace objects; raises on failure.
    virtual void LoadWorkspaceObjects() = 0;
};

// The program's steps, for its pages. When the source check starts the ODBC driver's installer,
// the pages unload and the program ends.
std::unique_ptr<ConnectSteps> makeConnectSteps(ProgramPages& pages);

}  // namespace pages
