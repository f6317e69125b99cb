// A re-run of a transfer into an address book that another program writes too, swept over every
// step: at each call k the run makes in the book (the recovery, the listing, the load, each
// search, each placement), another program acts on a contact (rewrites it in place, renames a new
// version over it, moves it, deletes it, adds a copy with its UID, plants a file named as its
// temporary), or the run is killed (alone, or just after another program's edit, which that
// program may follow with a move or a restore from a backup), or call k fails. After that run
// and one clean re-run (book_invariants.hpp): the other program's newest version of each contact
// is at its name, an older one there or kept and named in the log; one file per UID; each card
// one contact, holding its values; every failure told; the clean re-run completes; nothing left
// hidden and unnamed. One suite per kind of action, so that they run side by side.

#include <cerrno>

#include "sweep_fixture.hpp"

namespace sweep {
namespace {

using Completion = OthersAction::Completion;

void beginRewriteInPlace(OtherProgram& other, const std::string& file) { other.beginRewriteInPlace(file); }
void renameNewVersionOver(OtherProgram& other, const std::string& file) { other.renameNewVersionOver(file); }
void moveToNewName(OtherProgram& other, const std::string& file) { other.moveToNewName(file); }
void removeIt(OtherProgram& other, const std::string& file) { other.remove(file); }
void copyWithItsUid(OtherProgram& other, const std::string& file) { other.copyWithItsUid(file); }
void plantTemporaryOf(OtherProgram& other, const std::string& file) { other.plantTemporaryOf(file); }
void restoreBackup(OtherProgram& other, const std::string& file) { other.restoreBackup(file); }

// Their new version renamed over the contact at k, the run killed at the next step: at a swap,
// their version is what the swap displaced when the run died.
const OthersAction kTheirNewVersion{"a new version renamed over it at k", renameNewVersionOver};

class SweepRewriteInPlace : public AddressBookSweep {};
class SweepRenameOver : public AddressBookSweep {};
class SweepMove : public AddressBookSweep {};
class SweepDelete : public AddressBookSweep {};
class SweepCopyWithItsUid : public AddressBookSweep {};
class SweepPlantedTemporary : public AddressBookSweep {};
class SweepKill : public AddressBookSweep {};
class SweepKillAfterTheirEdit : public AddressBookSweep {};
class SweepFailingCall : public AddressBookSweep {};

// Truncated at k, written whole at the next step: an editor saving in place.
TEST_F(SweepRewriteInPlace, CompletedAtTheNextStep) {
    expectNothingBreaks([](Sweep& s) {
        return s.others(
            {"rewritten in place from k, completed at k+1", beginRewriteInPlace, Completion::AtTheNextStep});
    });
}

// Truncated at k and left empty until the run has ended: a slow editor, or one that stalled.
TEST_F(SweepRewriteInPlace, CompletedOnlyAfterTheRun) {
    expectNothingBreaks([](Sweep& s) {
        return s.others(
            {"rewritten in place from k, completed after the run", beginRewriteInPlace, Completion::AfterTheRun});
    });
}

TEST_F(SweepRenameOver, ANewVersionRenamedOverTheContact) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"a new version renamed over it at k", renameNewVersionOver});
    });
}

TEST_F(SweepMove, TheContactMovedToANewName) {
    expectNothingBreaks([](Sweep& s) { return s.others({"moved to a new name at k", moveToNewName}); });
}

TEST_F(SweepDelete, TheContactDeleted) {
    expectNothingBreaks([](Sweep& s) { return s.others({"deleted at k", removeIt}); });
}

TEST_F(SweepCopyWithItsUid, ACopyCarryingItsUidAdded) {
    expectNothingBreaks([](Sweep& s) { return s.others({"a copy with its UID added at k", copyWithItsUid}); });
}

// Another user's file beside the contact, named as a temporary of a save: never the store's to
// move or remove.
TEST_F(SweepPlantedTemporary, AFileNamedAsItsTemporary) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"a file named as its temporary planted at k", plantTemporaryOf});
    });
}

TEST_F(SweepKill, KilledAtEveryStep) {
    expectNothingBreaks([](Sweep& s) { return s.kills(); });
}

TEST_F(SweepKillAfterTheirEdit, ThenTheNextRunAlone) {
    expectNothingBreaks([](Sweep& s) { return s.othersThenKilled(kTheirNewVersion, "", nullptr); });
}

// As sync tools do: the contact renamed after the kill, before the next run.
TEST_F(SweepKillAfterTheirEdit, ThenTheContactMoved) {
    expectNothingBreaks(
        [](Sweep& s) { return s.othersThenKilled(kTheirNewVersion, "the contact moved", moveToNewName); });
}

// A restore from a backup taken before the run (cp -p, rsync -t, tar): the restored file is
// their newest version, though its modification time is older than any.
TEST_F(SweepKillAfterTheirEdit, ThenABackupRestored) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion, "a backup from before the run restored", restoreBackup);
    });
}

TEST_F(SweepFailingCall, FailingWithAnInputOutputError) {
    expectNothingBreaks([](Sweep& s) { return s.failures(EIO); });
}

TEST_F(SweepFailingCall, FailingWithNoSpaceLeft) {
    expectNothingBreaks([](Sweep& s) { return s.failures(ENOSPC); });
}

}  // namespace
}  // namespace sweep
