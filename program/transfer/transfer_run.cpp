/*
 * Runs one transfer from start to end and stores the settings it leaves behind. RunTransfer opens
 * the Outlook contacts before reading, so a failure there stops the run before the workspace is
 * touched. It then runs the read phase chosen by globals::IsAOWorkspace, pauses, exports, and only
 * after both succeed saves the settings and sets TransferCompleted. SaveTransferSettings writes
 * three values through one registry helper and reads one back to judge success.
 */
#include "transfer/transfer_run.hpp"

#include <ctime>
#include <optional>

#include "log/error_handler.hpp"
#include "log/support_address.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "state/registry_helper_client.hpp"
#include "transfer/ao_link.hpp"
#include "transfer/myob_link.hpp"
#include "transfer/outlook_export.hpp"
#include "vb/hooks.hpp"
#include "vb/strings.hpp"

namespace transfer {

namespace {

// Today in the program's clock, as "dd-mmm-yyyy".
std::string today() {
    const std::time_t now = seam::Clock::to_time_t(seam::Now());
    std::tm local{};
    localtime_r(&now, &local);
    // The clock's local calendar date becomes a date value formatted "dd-mmm-yyyy"; tm_year counts
    // from 1900 and tm_mon from 0, hence the offsets.
    return vb::Format(vb::Variant(vb::Date::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)), "dd-mmm-yyyy");
}

void logSettingsError(const char* what) {
    merrorhandler::LogError(vb::currentError(), kRunMethod, what);
}

}  // namespace

bool SaveTransferSettings(const std::string& companyName, const std::string& companyFilePath) {
    std::optional<std::string> readBack;
    {
        settings::RegistryHelperClient helper;
        const std::pair<const char*, std::string> values[] = {
            {kLastUpdateValue, today()}, {kLastNameValue, companyName}, {kCompanyfilePathValue, companyFilePath}};
        // Each write is tried on its own, so a failed value is logged and the remaining values are
        // still written.
        for (const auto& [name, value] : values) {
            try {
                helper.WriteValue(settings::kSettingsKey, name, value);
            } catch (...) {
                logSettingsError("Unable to store a Tessaline setting.");
            }
        }
        try {
            readBack = helper.ReadValue(settings::kSettingsKey, kLastNameValue);
        } catch (...) {
            logSettingsError("Unable to read back the Tessaline settings.");
        }
    }
    // Success rests only on LastName reading back and matching after both sides are trimmed; a
    // failed read leaves readBack empty and gives false.
    return readBack && vb::Trim(*readBack) == vb::Trim(companyName);
}

void RunTransfer(TransferSession& session, const std::string& companyFilePath) noexcept {
    try {
        session.display.SetProgressRange(0, 100);
        session.display.SetProgress(0);
        session.display.ShowPage();
        vb::DoEvents();

        // The address book first, before anything is staged (see transfer_run.hpp).
        const std::optional<OutlookContacts> outlook = OpenOutlookContacts(session);
        if (!outlook) {
            seam::MsgBox(kExportFailedText, seam::vbCritical, merrorhandler::kProgramTitle);
            return;
        }

        const bool read = globals::IsAOWorkspace ? AOLink(session) : MYOBLink(session);
        if (!read) {
            seam::MsgBox(kReadFailedText, seam::vbCritical, merrorhandler::kProgramTitle);
            return;
        }

        vb::DoEvents();
        seam::Sleep(1000);
        if (!Export2Outlook(session, *outlook)) {
            seam::MsgBox(kExportFailedText, seam::vbCritical, merrorhandler::kProgramTitle);
            return;
        }

        // A failed settings save only warns the user; the transfer is still marked complete below.
        if (!SaveTransferSettings(globals::ConnectedCompanyName, companyFilePath))
            seam::MsgBox(std::string(kSettingsNotSavedText) + kSettingsContactText + merrorhandler::SupportAddress(),
                         seam::vbCritical, merrorhandler::kProgramTitle);

        globals::TransferCompleted = true;
        vb::DoEvents();
        seam::Sleep(1000);
    } catch (...) {
        merrorhandler::LogError(vb::currentError(), kRunMethod, kRunFailure);
    }
}

}  // namespace transfer
