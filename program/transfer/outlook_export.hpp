#pragma once
// Export2Outlook: the write phase of a transfer. Starts Outlook ("Outlook.Application"), opens the default contacts
// folder and, with the folders option on, the per-type sub-folders (creating the missing ones of the selected types),
// then walks the card deck: each card whose type passes the filter becomes a new contact item, is mapped
// (contact_mapping.hpp), searched for a duplicate in its target folder (duplicate_search.hpp) and saved, replaced or
// rejected under the duplicate rule (duplicate_decision.hpp). A card's kind (its ClientType) chooses its filter bit and
// its sub-folder (card_kind.hpp).
//
// Reads globals::CardTypeFilter, DuplicateRule, UseOutlookFolders, IsAOWorkspace and CardDeck; writes the four counters
// (32-bit, raising 6 rather than wrap); walks the deck with globals::CurrentCard as its loop variable (nothing once the
// walk has ended, the card in progress after a stop). Yields through vb::DoEvents after the contacts folder is open,
// after the folder step and after every card, testing the session's cancel flag after each yield. Sleeps through
// seam::Sleep.

#include <optional>

#include "com/create.hpp"
#include "transfer/transfer_session.hpp"

namespace transfer {

inline constexpr const char* kExportMethod = "FrmTransfer.OutLookLink";
inline constexpr const char* kExportFailure = "Unable to Complete Write to Microsoft Outlook, Data Mapping Error.";

// The address book an export writes into: Outlook, its "MAPI" namespace and the default contacts folder. Holding the
// folder holds the address book's transfer lock.
struct OutlookContacts {
    com::ComPtr<com::IDispatch> application;
    com::ComPtr<com::IDispatch> mapi;
    com::ComPtr<com::IDispatch> contacts;
    // How many lines of the store's lists of what it has to tell the log has had: each is logged once.
    mutable std::size_t toldSkipped = 0, toldNotices = 0;
};

// The export's set-up: resets the transferred, updated and rejected counters and opens the contacts folder, before the
// read phase (transfer_run.hpp); the export's captions come only once the export runs. Nothing after a failure, which
// takes the export's failure path (caption, log line, silent error report).
std::optional<OutlookContacts> OpenOutlookContacts(TransferSession& session);

// True when every card of the deck went through; False after a cancel or the first error outside the folder step
// (folder_targets.hpp), logged silently, the caption and log naming the card position and the last duplicate-search
// value; a card whose target the folder step left unset fails with the error the store raised for that folder (91 when
// there was none). Items saved before a stop stay saved; the counters keep what they counted. Card positions and the
// deck's count are 32-bit. Either way, each file of the address book the store met and could not use is named in the
// log, once.
bool Export2Outlook(TransferSession& session, const OutlookContacts& outlook);
// Both of the above, one after the other.
bool Export2Outlook(TransferSession& session);

}  // namespace transfer
