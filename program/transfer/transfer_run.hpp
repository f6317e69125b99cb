#pragma once
// The transfer run: what the transfer page's activation does between showing itself and showing the summary page. Opens
// the address book (OpenOutlookContacts: a book another transfer holds stops the run here, before anything is staged,
// as a failed export), reads (AOLink in Accountants Office mode, else MYOBLink), waits, exports (Export2Outlook), and
// after both succeeded saves the last transfer's settings and marks the transfer complete (globals::TransferCompleted).
//
// Settings written, under HKEY_LOCAL_MACHINE kSettingsKey through the registry helper: "LastUpdate" (today,
// "dd-mmm-yyyy"), "LastName" (globals::ConnectedCompanyName) and "CompanyfilePath" (the connection page's company-file
// text). "LastName" is read back; when it differs (trimmed) from the company name, the user is warned that the settings
// may not be saved, and the transfer still counts as complete.
//
// Message boxes go through seam::MsgBox, waits through seam::Sleep, yields through vb::DoEvents. Never raises: an error
// is logged silently and the run ends, leaving TransferCompleted as it was.

#include <string>

#include "transfer/transfer_session.hpp"

namespace transfer {

inline constexpr const char* kLastUpdateValue = "LastUpdate";
inline constexpr const char* kLastNameValue = "LastName";
inline constexpr const char* kCompanyfilePathValue = "CompanyfilePath";

inline constexpr const char* kReadFailedText = "Failed to complete read from MYOB Workspace.";
inline constexpr const char* kExportFailedText = "Failed to complete transfer to Microsoft Outlook.";
inline constexpr const char* kSettingsNotSavedText = "Failed to Update your Tessaline Settings!";
inline constexpr const char* kSettingsContactText = "Your setup details may not be saved, please contact ";
inline constexpr const char* kRunMethod = "FrmTransfer.Form_Activate";
inline constexpr const char* kRunFailure =
    "Unable to Complete Transfer, error with MYOB Companyfile, Workspace, or Outlook Access.";

// Runs one transfer. `companyFilePath` is the connection page's company-file text, stored as "CompanyfilePath" after a
// successful transfer.
void RunTransfer(TransferSession& session, const std::string& companyFilePath) noexcept;

// Stores the three settings and reads "LastName" back; false when it did not come back as `companyName` (trimmed on
// both sides). Errors of the helper's writes and read are logged and count as not stored; a helper that cannot be
// created raises.
bool SaveTransferSettings(const std::string& companyName, const std::string& companyFilePath);

}  // namespace transfer
