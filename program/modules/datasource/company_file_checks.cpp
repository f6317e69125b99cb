#include "datasource/company_file_checks.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "com/create.hpp"
#include "datasource/attribute_lists.hpp"
#include "datasource/company_file_problem.hpp"
#include "datasource/odbc_installer.hpp"
#include "files/system_calls.hpp"
#include "log/error_handler.hpp"
#include "profile/profile.hpp"
#include "seam/installed_handler.hpp"
#include "seam/message_box.hpp"
#include "shell/file_system_object.hpp"
#include "state/globals.hpp"
#include "state/registry_helper_client.hpp"
#include "support/support.hpp"
#include "tessadeck/tessadeck.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"

namespace datasource {

namespace {

constexpr const char* kTitle = merrorhandler::kProgramTitle;
constexpr int kCriticalOk = seam::vbCritical | seam::vbOKOnly;

constexpr const char* kMissingCompanyFile =
    "Could not locate MYOB Companyfile!\r\nCheck Companyfile path/filename and try again.";
constexpr const char* kConnectionFailed =
    "Connection Failed, Check ODBC installation or username/password and Try Again.";
constexpr const char* kDsnNotCreated =
    "Could not create MYOB ODBC Direct DSN!\r\nCheck Companyfile version or MYOB ODBC installation and try again.";
constexpr const char* kInstallQuestion =
    "Could not locate MYOB ODBC Driver!\r\n"
    "You need to install MYOB ODBC before using Tessaline.\r\n"
    "Click 'Yes' to Launch MYOB ODBC Installation, or 'No' to Exit.\r\n"
    "\r\n"
    "Once installation completes you will need to restart your computer.\r\n"
    "Please Note: You DO NOT require an MYOB ODBC Unlock Key to use Tessaline.\r\n";
constexpr const char* kInstallTitle = "Install MYOB ODBC";
constexpr const char* kInstallerNotFound =
    "Could not find MYOB ODBC Direct Installer!\r\n"
    "Your MYOB accounting product may not be installed correctly. \r\n"
    "To complete MYOB ODBC installation, browse and launch file\r\n"
    "\\ODBCDirect\\setup.exe within your MYOB accounting product path.";
constexpr const char* kDriverNotInstalled =
    "Could not create MYOB ODBC Direct DSN!\r\nMYOB ODBC is not installed correctly.";
constexpr const char* kMissingContainer =
    "Could not locate AO Workspace!\r\nCheck Companyfile path/filename and try again.";
constexpr const char* kAODsnNotCreated =
    "Could not create AO ODBC DSN!\r\nCheck driver version or Microsoft FoxPro ODBC installation and try again.";

// The installer's folders beside the accounting program, newest first.
constexpr const char* kInstallerFolders[] = {"ODBCDirect4", "ODBCDirect3", "ODBCDirect2"};
constexpr const char* kInstallerFile = "Setup.exe";

// A trapping routine: runs `body`; any error is logged through HandleError (no box) with the
// routine's method and message, and `failure` is the result.
template <class R, class F>
R reportingErrors(const char* method, const char* message, R failure, F&& body) {
    try {
        return body();
    } catch (...) {
        merrorhandler::LogError(vb::currentError(kTitle), method, message);
        return failure;
    }
}

// A name holding a NUL names no file, whatever precedes the NUL; nor does a name of anything
// but a regular file, which the driver could not read without waiting for a writer.
bool fileExists(const shell::FileSystemObject& fso, std::string_view path) {
    if (path.find('\0') != std::string_view::npos || !fso.FileExists(path)) return false;
    struct stat st {};
    return files::sys().fstatat(AT_FDCWD, std::string(path).c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Logs why the company file `path` cannot be opened, when the file itself tells.
void logCompanyFileProblem(std::string_view path) {
    const std::string file(path);
    const std::string problem = CompanyFileProblem(file);
    if (!problem.empty()) merrorhandler::WriteLog(CompanyFileProblemLine(file, problem));
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Logs why the installer did not create the data source with `driver`: the driver's set-up that
// is missing, by the file looked for, or else the installer's own words. The installer's words
// are taken first, since any further installer call clears them.
void logRefusedDataSource(const std::string& driver) {
    const OdbcInstaller& installer = odbcInstaller();
    const std::string words = installer.lastError();
    const DriverSetup setup = installer.driverSetup(driver);
    const std::string subject = "ODBC driver \"" + driver + "\" not set up: ";
    if (!exists(setup.driverList))
        merrorhandler::WriteLog(subject + "driver list not found: " + setup.driverList);
    else if (setup.setupLibrary.empty())
        merrorhandler::WriteLog(subject + "no entry with a Setup library in " + setup.driverList);
    else if (!exists(setup.setupLibrary))
        merrorhandler::WriteLog(subject + "Setup library not found: " + setup.setupLibrary + " (named in " +
                                setup.driverList + ")");
    else
        merrorhandler::WriteLog("ODBC data source \"" + std::string(kDataSourceName) + "\" refused by the driver \"" +
                                driver + "\": " + (words.empty() ? std::string("no reason given") : words));
}

// Writes the [MYOB] section into "oadrd.ini" in the folder that "openrda.ini" names. Without
// such a folder, or when the file cannot be written, writes nothing and logs the settings file,
// folder or schema file that was looked for.
bool writeSchemaSection() {
    std::string schemaPath;
    const auto copied = profile::GetPrivateProfileString(kCommonSection, kSchemaPathKey, kSchemaPathNotFound,
                                                         schemaPath, kSchemaPathBufferSize, kOpenRdaIni);
    // The value is the buffer's text up to its first NUL.
    schemaPath.resize(std::min(schemaPath.size(), schemaPath.find('\0')));
    const std::string settings = profile::resolveProfilePath(kOpenRdaIni).string();
    if (schemaPath == kSchemaPathNotFound || copied == 0) {
        if (exists(settings))
            merrorhandler::WriteLog("MYOB ODBC driver settings name no schema folder ([" + std::string(kCommonSection) +
                                    "] " + kSchemaPathKey + "): " + settings);
        else
            merrorhandler::WriteLog("MYOB ODBC driver settings not found: " + settings);
        return false;
    }
    const std::string schemaFile = schemaPath + "/" + kSchemaFileName;
    if (profile::WritePrivateProfileSection(kSchemaSection, SchemaSectionEntries(), schemaFile) == 1) return true;
    std::error_code ec;
    if (std::filesystem::is_directory(schemaPath, ec))
        merrorhandler::WriteLog("Could not write section [" + std::string(kSchemaSection) + "] of " + schemaFile);
    else
        merrorhandler::WriteLog("MYOB ODBC driver schema folder not found: " + schemaPath + " (" + kSchemaPathKey +
                                " in " + settings + ")");
    return false;
}

void endProgram() {
    if (const EndProgramHandler& handler = seam::installedHandler<EndProgramHandler>()) {
        handler();
        return;
    }
    std::exit(EXIT_SUCCESS);
}

// Reads the company row through the record library: exactly one row connects. A failed connection
// or read (the collection connects as it is created) is logged with the cause the company file
// shows (the data source names the path trimmed), then goes on to the caller's trap.
bool readCompanyRow(std::string_view currentCompanyfile) {
    com::ComPtr<_clsDataFileInformationColl> info;
    try {
        info = com::createInstance<_clsDataFileInformationColl>(clsDataFileInformationColl::clsid);
        info->Refresh();
    } catch (...) {
        logCompanyFileProblem(vb::Trim(currentCompanyfile));
        throw;
    }
    if (info->get_Count() != 1) {
        merrorhandler::WriteLog("Error: 0 Records from Company Info.");
        seam::MsgBox(kConnectionFailed, kCriticalOk, kTitle);
        return false;
    }
    auto row = info->get_Item(1);
    globals::ConnectedCompanyName = row->get_CompanyName().text();
    globals::ConnectedDataFileCountry = row->get_DataFileCountry().text();
    merrorhandler::WriteLog("Connection OK: " + globals::ConnectedCompanyName + " Path " +
                            std::string(currentCompanyfile) + " Registered for " + globals::ConnectedDataFileCountry);
    return true;
}

// The data source could not be created: tells why, or offers to install the missing driver.
bool reportDataSourceRefused() {
    if (CheckMYOBODBC()) {
        seam::MsgBox(kDsnNotCreated, kCriticalOk, kTitle);
        merrorhandler::WriteLog("Could not create MYOB ODBC Direct DSN");
        return false;
    }
    if (seam::MsgBox(kInstallQuestion, seam::vbInformation | seam::vbYesNo, kInstallTitle) != seam::vbYes) {
        seam::MsgBox(kDriverNotInstalled, kCriticalOk, kTitle);
        merrorhandler::WriteLog("MYOB ODBC Driver Not Installed User Declined to Install");
        return false;
    }
    const std::string installer = GetMYOBODBCPath();
    merrorhandler::WriteLog("Driver Not Installed: Installer found at " + installer);
    if (installer.empty()) {
        seam::MsgBox(kInstallerNotFound, kCriticalOk, kTitle);
        return false;
    }
    support::OpenDocument(installer, "");
    endProgram();
    return false;
}

}  // namespace

bool MYOBExists(std::string_view currentCompanyfile) {
    constexpr const char* kMethod = "FrmConnect.MYOBExists";
    constexpr const char* kMessage = "Failed to Create MYOB DSN Bad companyfile or ODBC installation.";
    return reportingErrors(kMethod, kMessage, false, [&] {
        if (!fileExists(shell::FileSystemObject(), currentCompanyfile)) {
            logCompanyFileProblem(currentCompanyfile);
            seam::MsgBox(kMissingCompanyFile, kCriticalOk, kTitle);
            return false;
        }
        if (CreateMYOBDSN(currentCompanyfile)) return readCompanyRow(currentCompanyfile);
        return reportDataSourceRefused();
    });
}

bool AOExists(std::string_view currentCompanyfile) {
    constexpr const char* kMethod = "FrmConnect.AOExists";
    constexpr const char* kMessage = "Failed to Create AO DSN Bad DBC or Fox ODBC installation.";
    return reportingErrors(kMethod, kMessage, false, [&] {
        shell::FileSystemObject fso;
        if (!fileExists(fso, currentCompanyfile)) {
            logCompanyFileProblem(currentCompanyfile);
            seam::MsgBox(kMissingContainer, kCriticalOk, kTitle);
            return false;
        }
        if (CreateAODSN(kAddDsn, currentCompanyfile)) {
            globals::ConnectedCompanyName = "Accountants Office";
            globals::ConnectedDataFileCountry = "AO";
            return true;
        }
        seam::MsgBox(kAODsnNotCreated, kCriticalOk, kTitle);
        return false;
    });
}

bool CreateMYOBDSN(std::string_view currentCompanyfile) {
    try {
        return !currentCompanyfile.empty() && ConfigMYOBSource(kAddDsn, currentCompanyfile);
    } catch (...) {
        return false;
    }
}

bool ConfigMYOBSource(int request, std::string_view currentCompanyfile) {
    constexpr const char* kMethod = "FrmConnect.ConfigMYOBSource";
    constexpr const char* kMessage = "Failed to Config ODBC DSN.";
    return reportingErrors(kMethod, kMessage, false, [&] {
        if (!odbcInstaller().configDataSource(request, kMyobDriver, MyobAttributeList(currentCompanyfile))) {
            logRefusedDataSource(kMyobDriver);
            return false;
        }
        return ConfigMYOBSchemaFile(request);
    });
}

bool ConfigMYOBSchemaFile(int request) {
    constexpr const char* kMethod = "FrmConnect.ConfigMYOBSource";
    constexpr const char* kMessage = "Failed to Config MYOB ODBC DSN files.";
    return reportingErrors(kMethod, kMessage, false, [&] {
        switch (request) {
            case kAddDsn: return writeSchemaSection();
            case kConfigDsn:
            case kRemoveDsn: return true;
            default: return false;
        }
    });
}

bool CreateAODSN(int request, std::string_view sourceDB) {
    constexpr const char* kMethod = "FrmConnect.CreateAODSN";
    constexpr const char* kMessage = "Failed to Config AO ODBC DSN.";
    return reportingErrors(kMethod, kMessage, false, [&] {
        if (odbcInstaller().configDataSource(request, kFoxProDriver, AOAttributeList(sourceDB))) return true;
        logRefusedDataSource(kFoxProDriver);
        return false;
    });
}

bool CheckMYOBODBC() {
    constexpr const char* kMethod = "FrmConnect.CheckMYOBODBC";
    constexpr const char* kMessage = "Problem checking the Registry for MYOB ODBC driver installation.";
    return reportingErrors(kMethod, kMessage, false, [] {
        std::string value;
        {
            settings::RegistryHelperClient helper;
            value = helper.ReadValue(settings::kOdbcDriversKey, kMyobDriver);
        }
        if (vb::equalsIgnoringCase(value, "INSTALLED")) return true;
        // The ODBC installer of this system keeps its driver list in odbcinst.ini, where the
        // registry key above is only a mirror of it elsewhere: ask the installer as well.
        for (const std::string& driver : odbcInstaller().installedDrivers())
            if (vb::equalsIgnoringCase(driver, kMyobDriver)) return true;
        return false;
    });
}

std::string GetMYOBODBCPath() {
    constexpr const char* kMethod = "FrmConnect.GetMYOBODBCPath";
    constexpr const char* kMessage = "Problem locating MYOB ODBC Driver folder.";
    return reportingErrors(kMethod, kMessage, std::string(), [] {
        shell::FileSystemObject fso;
        settings::RegistryHelperClient helper;
        std::string program = helper.ReadValue(settings::appPathsKey("MYOBP.exe"), "");
        if (vb::Trim(program).empty() || !fileExists(fso, program))
            program = helper.ReadValue(settings::appPathsKey("MYOB.exe"), "");

        // Only a program named by an absolute path has a folder to look in: a bare or relative
        // name would make the installer a file of whatever folder the program runs in.
        const std::size_t slash = program.rfind('/');
        const bool hasFolder = !program.empty() && program.front() == '/';
        std::string folder;
        bool found = false;
        if (hasFolder) {
            const std::string programFolder = program.substr(0, slash + 1);
            for (const char* candidate : kInstallerFolders) {
                folder = programFolder + candidate;
                if (fso.FolderExists(folder)) {
                    found = true;
                    break;
                }
            }
        }
        merrorhandler::WriteLog("Found MYOB ODBC Path " + program + " with " + folder);
        const std::string installer = folder + "/" + kInstallerFile;
        if (found && fileExists(fso, installer)) return installer;
        return std::string();
    });
}

bool IsAOCompanyFile(std::string_view companyFile) { return vb::equalsIgnoringCase(vb::Right(companyFile, 4), ".DBC"); }

EndProgramHandler setEndProgramHandler(EndProgramHandler handler) { return seam::installHandler(std::move(handler)); }

}  // namespace datasource
