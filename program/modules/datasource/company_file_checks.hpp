#pragma once
// The connection page's checks of the chosen source file and the ODBC data source "MYOB" that the record library opens
// for every source table.
//
// MYOB company file: the file must exist; the data source is created with the "MYOB ODBC" driver and its [MYOB] schema
// section written into the driver's "oadrd.ini"; the company file's DataFileInformation table must then hold exactly
// one row, which gives the connected company's name and country (globals::ConnectedCompanyName,
// ConnectedDataFileCountry). When the data source cannot be created, a missing driver is offered for installation: its
// installer is looked for in the folder of the MYOB accounting program named by the App Paths keys, and once it is
// started the program ends.
//
// Accountants Office client database (".dbc"): the container must exist and the data source is created with the
// "Microsoft Visual FoxPro Driver"; nothing is read.
//
// `currentCompanyfile` is the page's current company file, as typed or browsed. Every message box is modal, through the
// program's seam; every routine but CreateMYOBDSN traps its own errors, logs them through HandleError (no box) and
// returns its failure result. Paths are joined with "/".
//
// The log says the cause, whatever box follows, of a data source not created (the missing driver set-up file looked
// for: the installer's driver list, the Setup library it names, or the installer's own words; for the MYOB driver also
// the missing settings file "openrda.ini" or the schema folder it names), and of a source file missing or a company
// file unreadable (naming the file, in plain words: company_file_problem.hpp) before the box or error line. Only a
// regular file counts as there: a device or a pipe there would stall the driver.

#include <functional>
#include <string>
#include <string_view>

namespace datasource {

// True when the company file exists, the data source is created and exactly one company row was read; sets the
// connected company's name and country and logs the connection.
bool MYOBExists(std::string_view currentCompanyfile);

// True when the container exists and the data source is created; sets the connected company's name and country to
// "Accountants Office" and "AO".
bool AOExists(std::string_view currentCompanyfile);

// ConfigMYOBSource(kAddDsn) when a company file is given, else False; every error gives False.
bool CreateMYOBDSN(std::string_view currentCompanyfile);

// Creates the MYOB data source for `request`, then its schema section (ConfigMYOBSchemaFile).
bool ConfigMYOBSource(int request, std::string_view currentCompanyfile);

// Request kAddDsn: writes the [MYOB] section into "oadrd.ini" in the folder that "openrda.ini" [Common] SchemaPath
// names; False when that key is missing or empty or the write fails, and the log names the file or folder that is
// missing. Requests kConfigDsn and kRemoveDsn write nothing and give True; any other False.
bool ConfigMYOBSchemaFile(int request);

// Creates the Accountants Office data source for the container `sourceDB`.
bool CreateAODSN(int request, std::string_view sourceDB);

// True when the "MYOB ODBC" driver is installed: the registry's ODBC driver list marks it "INSTALLED" (in any letter
// case), or, since on this system the ODBC installer keeps its driver list in odbcinst.ini rather than in the registry,
// the installer lists it.
bool CheckMYOBODBC();

// The full path of the driver's installer ("Setup.exe" in the newest "ODBCDirect<n>" folder beside the MYOB accounting
// program), or "" when there is none.
std::string GetMYOBODBCPath();

// True for an Accountants Office client database: a name ending in ".DBC" in any letter case.
bool IsAOCompanyFile(std::string_view companyFile);

// What ends the program once the driver's installer has been started: the program unloads its pages and ends the
// process. Without a handler the process exits at once (status 0). Should a handler return, MYOBExists returns False
// and shows nothing more.
using EndProgramHandler = std::function<void()>;
// Installs the handler (an empty function restores the default); returns the previous one.
EndProgramHandler setEndProgramHandler(EndProgramHandler handler);

}  // namespace datasource
