#pragma once
// The staged book every sweep runs over: a small company file, a first transfer that filled the
// address book, the other program's renames since, and the company file changed so that the
// re-run replaces some contacts, leaves one as it is and adds one. Staged once per suite (a
// workspace costs seconds in a sanitizer build); each trial then re-runs the export alone over
// the loaded deck, as the transfer's write phase does after its read: staging the deck again
// would change nothing the export meets, and would cost most of each trial.
//
// The contacts, one of each shape that matters:
//   {replaced}   named by its UID, its card changed: the re-run replaces it
//   {unchanged}  named by its UID, its card as it was: the re-run writes nothing
//   {long name}  another program renamed it to a name of 230 bytes and edited it; its card changed
//   {renamed}    another program renamed it and edited it before the run; its card changed
//   {added}      no contact yet: its card was inactive at the first transfer, active now

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sweep.hpp"

namespace sweep {

class AddressBookSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Sweeps one action over every step, every run but the clean re-runs made under
    // `conditions`, and fails, with the findings, when anything broke or the sweep tried less
    // than it claims (SweepReport::emptiness).
    void expectNothingBreaks(const std::function<SweepReport(Sweep&)>& action, Conditions conditions = {});

private:
    struct Staged;
    static Staged* staged_;
};

}  // namespace sweep
