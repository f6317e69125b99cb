#pragma once
// AOLink: the read phase of a transfer from an Accountants Office client database. Reads the whole table "clients"
// through the client collection (created by class id; it yields once per row while reading) and stages every client as
// a tenant card with a postal and a residential address and three or four phone entries. The frame (captions, yields
// and cancel, counting, failure report) is the staging loop's (staging_loop.hpp); this phase writes no log line of its
// own, so a failure is reported through HandleError only.
//
// Works in the program-wide variables (state/globals.hpp): the table in AOClientsColl, the client being staged in
// CurrentAOClient, the card being built in CurrentCard (nothing again after each client), its tenant object in
// CurrentTenant (nothing again after its Add). At the exit, whatever the result, AOClientsColl and CurrentAOClient are
// nothing again.

#include "transfer/transfer_session.hpp"

namespace transfer {

inline constexpr const char* kAoReadMethod = "FrmTransfer.AOLink";
inline constexpr const char* kAoReadFailure = "Unable to Complete Read from AO, Data Mapping Error.";

// True when every held client was staged; False after a cancel or an error.
bool AOLink(TransferSession& session);

}  // namespace transfer
