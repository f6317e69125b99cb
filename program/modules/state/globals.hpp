#pragma once
// Globals: the state the program's pages and modules share, one variable each, read and assigned
// directly for the life of the process, by the user-interface thread only. Everything starts empty
// (the empty text, false, 0 or no object); only ClientFactory creates its object on first use.
//
// Choices that travel between pages are decimal text (the filter, the duplicate rule and the
// folders option). Booleans are C++ bool here and the runtime's -1 / 0 at a component boundary.
// Counters are 32-bit and raise 6 "Overflow" rather than wrap (transfer_counter.hpp). Assigning an
// object (or nullptr) releases the one held before. LoggingEnabled lives in log/logging_switch.hpp.

#include <cstdint>
#include <memory>
#include <string>

#include "log/logging_switch.hpp"
#include "state/auto_new.hpp"
#include "state/transfer_counter.hpp"
#include "taglist/tag_list.hpp"
#include "tessadeck/ao_clients.hpp"
#include "tessadeck/tessadeck.hpp"

namespace globals {

// ---- Texts and choices ---------------------------------------------------------------------

// "Release " and the major, minor and revision numbers joined by "."; set by start-up.
inline std::string ReleaseText;
// "to '" + the setting "LastName" + "'" when that setting is not empty, else "".
inline std::string LastCompanyText;
// "Last Connected: " + the setting "LastUpdate" when that setting is not empty, else "".
inline std::string LastConnectText;
// The setting "CompanyfilePath" as start-up read it.
inline std::string SavedCompanyfilePath;
// The connected source's company name: DataFileInformation.CompanyName, or "Accountants Office".
inline std::string ConnectedCompanyName;
// DataFileInformation.DataFileCountry of the connected company file, or "AO".
inline std::string ConnectedDataFileCountry;
// Card-type filter, decimal text of its bit mask: "15", "14", "12", "8", "4" or "2".
inline std::string CardTypeFilter;
// Duplicate rule: "2" replace and update, "1" allow, "0" reject.
inline std::string DuplicateRule;
// Folders option: "0" off, "1" one Outlook sub-folder per card type ("2" a restored grey
// state; "-1" for a moment at start-up while a saved "1" is put back into the check box).
inline std::string UseOutlookFolders;
// User name and password the manager row of a new workspace receives (program_settings.hpp).
// The password is a secret: never logged or shown.
inline std::string ManagerUserName;
inline std::string ManagerPassword;
// Full path of the contacts workspace file; empty until the first workspace is built.
inline std::string WorkspacePath;

// ---- Flags ---------------------------------------------------------------------------------

// The program is unloading all its pages: every page's unload handler lets its page go at once.
inline bool ShuttingDown = false;
// Accountants Office mode: the chosen source file's name ends in ".DBC", in any letter case.
inline bool IsAOWorkspace = false;
// The last transfer finished its export and saved its settings.
inline bool TransferCompleted = false;

// ---- Transfer counters -----------------------------------------------------------------------

inline TransferCounter CardsTotal;
inline TransferCounter CardsTransferred;
inline TransferCounter ContactsUpdated;
inline TransferCounter CardsRejected;

// ---- Workspace and source objects ------------------------------------------------------------

// The record library's shared state, created on first use and then kept.
inline AutoNew<_clsInitClients, clsInitClients> ClientFactory;

// The workspace's five address and phone tags, by position 1 to 5.
inline com::ComPtr<_clsAddressTagsColl> AddressTagsColl;
inline com::ComPtr<_clsPhoneTagsColl> PhoneTagsColl;

// The company preferences text parsed into tagged items.
inline std::shared_ptr<taglist::TagList> PrefsTagList;

// The company file's cards and address rows and the one being read (the MYOB reader).
inline com::ComPtr<_clsCardsColl> MYOBCardsColl;
inline com::ComPtr<_clsCards> CurrentMYOBCard;
inline com::ComPtr<_clsAddressColl> MYOBAddressColl;
inline com::ComPtr<_clsAddress> CurrentMYOBAddress;
// Never given an object; the MYOB reader clears both.
inline com::ComPtr<_clsDataFileInformationColl> DataFileInfoColl;
inline com::ComPtr<_clsDataFileInformation> DataFileInfoRec;

// The Accountants Office clients and the client being read (the Accountants Office reader).
inline com::ComPtr<_clsAOClientsColl> AOClientsColl;
inline com::ComPtr<_clsAOClients> CurrentAOClient;

// The workspace objects, created on Connect (workspace/load_workspace_objects.hpp; seeding holds
// some for a moment); the deck and the four kind collections are also ClientFactory's shared
// references. The Current... objects are the card and kind object being staged, one per card.
inline com::ComPtr<_clsLyrCardColl> CardDeck;
inline com::ComPtr<_clsLyrCard> CurrentCard;
inline com::ComPtr<_clsLyrTenantColl> TenantCards;
inline com::ComPtr<_clsLyrTenant> CurrentTenant;
inline com::ComPtr<_clsLyrOwnerColl> OwnerCards;
inline com::ComPtr<_clsLyrOwner> CurrentOwner;
inline com::ComPtr<_clsLyrTradesColl> TradesCards;
inline com::ComPtr<_clsLyrTrades> CurrentTrades;
inline com::ComPtr<_clsLyrOtherColl> OtherCards;
inline com::ComPtr<_clsLyrOther> CurrentOther;
// The workspace's managers and one manager; the company-information row.
inline com::ComPtr<_clsLyrManagerColl> ManagersColl;
inline com::ComPtr<_clsLyrManager> CurrentManager;
inline com::ComPtr<_clsCompanyInfo> CompanyInfoRec;

// Releases every object variable (ClientFactory too), the per-row objects first, and clears the
// references ClientFactory holds to the deck and the kind collections. Called once the last page
// has unloaded, so that no component object is released while static objects are destroyed.
// Never raises: a component's failure while releasing is ignored.
void ReleaseObjects() noexcept;

}  // namespace globals
