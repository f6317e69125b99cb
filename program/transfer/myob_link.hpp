#pragma once
// MYOBLink: the read phase of a transfer from a MYOB company file. Reads the whole tables Cards and Address through the
// data source "MYOB" (the record library, created by class id) and stages every card as a workspace card with one
// address entry and one to four phone entries, through the collection of its card type's kind (card_kind.hpp), into the
// workspace and the deck. The frame (captions, yields and cancel, counting, failure report) is the staging loop's
// (staging_loop.hpp); this phase logs its end and its failure.
//
// Works in the program-wide variables (state/globals.hpp): the two tables in MYOBCardsColl and MYOBAddressColl, the row
// being staged in CurrentMYOBCard and its address row (or nothing) in CurrentMYOBAddress, the card being built in
// CurrentCard (nothing again after each card), its kind object in CurrentTenant, CurrentOwner, CurrentTrades or
// CurrentOther (nothing again after its Add). At the exit, whatever the result, the four source variables are nothing
// again.

#include "com/unknown.hpp"
#include "tessadeck/tessadeck.hpp"
#include "transfer/staging_loop.hpp"
#include "transfer/transfer_session.hpp"

namespace transfer {

inline constexpr const char* kMyobReadMethod = "FrmTransfer.MYOBLink";
inline constexpr const char* kMyobReadFailure = "Unable to Complete Read from MYOB Companyfile, Data Mapping Error.";

// True when every Cards row was staged; False after a cancel or an error.
bool MYOBLink(TransferSession& session);

// One Cards row `c` as a staged card, built in globals::CurrentCard, with its address row `a` (null when the card has
// none), handed to the collection of its card type's kind: what the read phase does for each row. Raises what the
// record library and the workspace raise; `progress` says how far it came.
void stageMyobCard(_clsCards& c, const com::ComPtr<_clsAddress>& a, ReadProgress& progress);

}  // namespace transfer
