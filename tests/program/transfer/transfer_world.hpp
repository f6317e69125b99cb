#pragma once
// A private world for whole transfers, shared by the transfer tests and transfer_bench: a
// temporary folder holding the registry, the program, contacts and windows folders (the
// environment points there for the world's lifetime); the record library, the Outlook stand-in
// and the registry helper registered by class id; a generated company file (or client
// database) behind the data source "MYOB"; a real workspace built and loaded by the connection
// page's workspace step.
//
// Every failure throws std::runtime_error naming the step that failed. The world does not
// install seam handlers (message boxes, sleeps, clock): its users choose their own.
//
// CMake target: transfer_world. Include "transfer_world.hpp".

#include <filesystem>
#include <string>
#include <vector>

#include "test_env.hpp"
#include "transfer/transfer_session.hpp"

namespace transfertest {

class TransferWorld {
public:
    // The process-wide private ODBC configuration; call before the process's first ODBC call.
    static void prepareOdbc();

    // Registers the servers into the world's registry, empties the data sources and sets the
    // program-wide state of a fresh run (MYOB mode, logging on, company name of the generated
    // file).
    TransferWorld();
    // Releases the program-wide workspace objects and resets the state set above.
    ~TransferWorld();
    TransferWorld(const TransferWorld&) = delete;
    TransferWorld& operator=(const TransferWorld&) = delete;

    const testenv::TempDir dir;
    const std::filesystem::path contactsDir = dir / "contacts";
    const std::string companyFile = (dir / "Harbourline.dat").string();

    // A company file of `cards` cards, each with a unique full name, behind "MYOB"; with
    // `windows1252Names` the names that have letters outside ASCII are in Windows-1252.
    void makeCompanyFile(int cards, bool windows1252Names = false);
    // A client database of `clients` clients at `path` behind "MYOB"; Accountants Office mode.
    void makeClientDatabase(int clients, const std::string& path);
    // Runs SQL on the company file (or client database at `file`) directly.
    void sourceSql(const std::string& sql, const std::string& file = "") const;
    // The first column of the first row of `sql` as text; throws when there is none or it is Null.
    std::string sourceText(const std::string& sql, const std::string& file = "") const;
    // The first column of the first row of `sql`, or -1 when there is none.
    int sourceCount(const std::string& sql, const std::string& file = "") const;
    // Every row of `sql`, each column as text (Null as ""); throws when `sql` cannot run.
    std::vector<std::vector<std::string>> sourceRows(const std::string& sql, const std::string& file = "") const;

    // What Connect does before the transfer page runs: a new workspace, loaded; its objects
    // handed back; the choices set.
    transfer::WorkspaceObjects connect(const std::string& filter = "15", const std::string& rule = "2",
                                       const std::string& folders = "0");

private:
    testenv::ScopedEnv registryFile_{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    testenv::ScopedEnv programFolder_{"TESSALINE_PROGRAM_DIR", (dir / "program").string()};
    testenv::ScopedEnv contactsLocation_{"TESSALINE_CONTACTS", contactsDir.string()};
    testenv::ScopedEnv windowsFolder_{"TESSALINE_WINDIR", (dir / "windows").string()};
};

}  // namespace transfertest
