#pragma once
// MYOBLink: the read phase of a transfer from a MYOB company file. Reads the whole tables
// Cards and Address through the data source "MYOB" (the record library, created by class id)
// and stages every card as a workspace card with one address entry and one to four phone
// entries, through the kind collection of its card type (C tenant, S owner, E trades, any
// other other), into the workspace and the session's deck.
//
// Clears the session's cancel flag at the start; yields after each table read and after each
// card, testing the flag after each yield. Cards staged before a stop stay staged.

#include "transfer/transfer_session.hpp"

namespace transfer {

inline constexpr const char* kMyobReadMethod = "FrmTransfer.MYOBLink";
inline constexpr const char* kMyobReadFailure = "Unable to Complete Read from MYOB Companyfile, Data Mapping Error.";

// True when every Cards row was staged; False after a cancel or an error (logged silently, the
// caption and a log line naming the card number; the error report's custom message goes on to
// say which card and which step stopped the read). Row numbers and the row count are 32-bit.
bool MYOBLink(TransferSession& session);

}  // namespace transfer
