#pragma once
// Export2Outlook: the write phase of a transfer. Starts Outlook ("Outlook.Application"),
// opens the default contacts folder and, with the folders option on, the per-type sub-folders
// (creating the missing ones of the selected types), then walks the card deck: each card whose
// type passes the filter becomes a new contact item, is mapped (contact_mapping.hpp), searched
// for a duplicate in its target folder (duplicate_search.hpp: an empty key matches nothing, and
// a contact this export has saved for one card is no other card's duplicate) and saved,
// replaced or rejected under the duplicate rule.
//
// Reads globals::CardTypeFilter, DuplicateRule, UseOutlookFolders and IsAOWorkspace; writes the
// four counters (32-bit, raising 6 rather than wrap); walks the deck with globals::CurrentCard
// as its loop variable (nothing once the walk has ended, the card in progress after a stop). Yields through vb::DoEvents after the
// contacts folder is open, after the folder step and after every card, testing the session's
// cancel flag after each yield. Sleeps through seam::Sleep.

#include "transfer/transfer_session.hpp"

namespace transfer {

// Sub-folder names, per card type letter.
inline constexpr const char* kCustomersFolder = "MYOB Customers";
inline constexpr const char* kSuppliersFolder = "MYOB Suppliers";
inline constexpr const char* kEmployeesFolder = "MYOB Employees";
inline constexpr const char* kPersonalFolder = "MYOB Personal";
inline constexpr const char* kClientsFolder = "AO Clients";

inline constexpr const char* kExportMethod = "FrmTransfer.OutLookLink";
inline constexpr const char* kExportFailure = "Unable to Complete Write to Microsoft Outlook, Data Mapping Error.";

// True when every card of the deck went through; False after a cancel or the first error
// outside the folder step (logged silently, the caption and log naming the card position and
// the last duplicate-search value). The folder step ignores its errors statement by statement,
// logging each one but a missing folder's with the folder's name; a card whose target it left
// unset fails with the error the store raised for that folder (91 when there was none). Items saved before a stop stay saved; the counters keep
// what they counted. Card positions and the deck's count are 32-bit.
bool Export2Outlook(TransferSession& session);

}  // namespace transfer
