// A re-run of a transfer into an address book that another program writes too, swept over every
// step: at each call k the run makes in the book (the recovery, the listing, the load, each
// search, each placement), another program acts on a contact (rewrites it in place, at once or
// stalling, or keeping its size and times; empties it, closes it and writes it whole only once
// the wait is over; renames a new version over it, moves it, deletes it, replaces it by a link, a
// folder or a FIFO; adds a copy with its UID; plants files named as its temporaries; keeps
// writing it without ever making it whole; holds it open for writing across a swap and writes
// through that descriptor at any later step), or the run is killed (alone, with a power loss, or
// just after another program's edit, which that program may follow with a move or a restore from
// a backup, or which the loss of a key of the temporaries, of the book's lock file or of its key
// file follows; or just after a swap whose
// displaced file another program holds open, the next run starting at once), or call k fails;
// some sweeps run on a clock set apart from the file system's. The run is judged by what
// it says of itself (a run that completed lost no edit and stored every card); after it and one
// clean re-run (book_invariants.hpp): the other program's newest version of each contact is at
// its name, an older one there or kept and named in the log; one file per UID; each card one
// contact, holding its values; every contact file whole; every failure told; the clean re-run
// completes; nothing left hidden and unnamed. One suite per kind of action, so that they run
// side by side.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "files/temporary_key.hpp"
#include "sweep_fixture.hpp"
#include "test_env.hpp"

namespace sweep {
namespace {

namespace fs = std::filesystem;
using Completion = OthersAction::Completion;
using Where = OthersAction::Where;
using Commutes = OthersAction::Commutes;

// What an action that adds, removes or renames entries, on a contact, at k alone, is.
constexpr auto kAnEntryAction = Commutes::WithCallsLeavingItsFileAndFolder;

void beginRewriteInPlace(OtherProgram& other, const std::string& file) { other.beginRewriteInPlace(file); }
void renameNewVersionOver(OtherProgram& other, const std::string& file) { other.renameNewVersionOver(file); }
void moveToNewName(OtherProgram& other, const std::string& file) { other.moveToNewName(file); }
void removeIt(OtherProgram& other, const std::string& file) { other.remove(file); }
void copyWithItsUid(OtherProgram& other, const std::string& file) { other.copyWithItsUid(file); }
void plantForgedNames(OtherProgram& other, const std::string& file) { other.plantTemporariesOf(file, false); }
void plantReplayedNames(OtherProgram& other, const std::string& file) { other.plantTemporariesOf(file, true); }
void restoreBackup(OtherProgram& other, const std::string& file) { other.restoreBackup(file); }
void keepingSizeAndTime(OtherProgram& other, const std::string& file) { other.rewriteInPlaceKeepingSizeAndTime(file); }
void appendSlowly(OtherProgram& other, const std::string& file) {
    other.beginNeverWhole(file, OtherProgram::NeverWhole::AppendingSlowly);
}
void keepTouching(OtherProgram& other, const std::string& file) {
    other.beginNeverWhole(file, OtherProgram::NeverWhole::KeptTouched);
}
void emptyAndClose(OtherProgram& other, const std::string& file) {
    other.beginNeverWhole(file, OtherProgram::NeverWhole::EmptiedAndLeft);
}
void holdOpen(OtherProgram& other, const std::string& file) { other.beginHeldOpen(file); }
void replaceByALink(OtherProgram& other, const std::string& file) { other.replaceWithAnotherKind(file, S_IFLNK); }
void replaceByAFolder(OtherProgram& other, const std::string& file) { other.replaceWithAnotherKind(file, S_IFDIR); }
void replaceByAFifo(OtherProgram& other, const std::string& file) { other.replaceWithAnotherKind(file, S_IFIFO); }

fs::path keyFile() { return files::temporaryKeyFolder() / files::kTemporaryKeyFile; }

// The next run is a new process, which reads the key anew.
void readTheKeyAnew() { files::setTemporaryKeyFolder(files::temporaryKeyFolder()); }

// The key of the temporaries gone, as in a new data folder, another TESSALINE_PROGRAM_DIR, or on
// another machine sharing the book.
void deleteTheKey(OtherProgram&, const std::string&) {
    // The contact store names its temporaries with the book's own key: the user's may never have
    // been made.
    if (::unlink(keyFile().c_str()) != 0 && errno != ENOENT)
        throw std::runtime_error("could not delete " + keyFile().string() + ": " + std::strerror(errno));
    readTheKeyAnew();
}

// Another key in its place, as another user's or another machine's.
void replaceTheKey(OtherProgram&, const std::string&) {
    std::random_device random;
    std::string bytes;
    while (bytes.size() < 32) bytes += static_cast<char>(random() & 0xff);
    const fs::path next = keyFile().string() + ".another";
    fs::create_directories(keyFile().parent_path());
    {
        const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
        if (!written || ::rename(next.c_str(), keyFile().c_str()) != 0)
            throw std::runtime_error("could not replace " + keyFile().string() + ": " + std::strerror(errno));
    }
    readTheKeyAnew();
}

// The book's lock file deleted, as users do with a stale lock after a crash; or the book's key file
// deleted: the other copy of the book's key proves what the killed run left.
void deleteTheLockFile(OtherProgram& other, const std::string&) { fs::remove(other.book() / kLockFileName); }
void deleteTheBooksKeyFile(OtherProgram& other, const std::string&) { fs::remove(other.book() / files::kBookKeyFile); }

// Their new version renamed over the contact at k, the run killed at the next step: at a swap,
// their version is what the swap displaced when the run died.
const OthersAction kTheirNewVersion{"a new version renamed over it at k", renameNewVersionOver};

// Truncated at k and left empty, held open, until the run has ended: a writer that stalled past
// every wait.
const OthersAction kStalledWriter{"rewritten in place from k, stalled until after the run", beginRewriteInPlace,
                                  Completion::AfterTheRun, Where::AtItsContact, Commutes::WithCallsLeavingItsFile};

// Cut short at k, closed, and touched at every step until the run has ended: nothing holds it
// open for writing, so only time can tell that it is still being written.
const OthersAction kKeptTouched{"cut short at k, touched every step, whole only after the run", keepTouching,
                                Completion::AfterTheRun, Where::AtItsContact, Commutes::WithCallsLeavingItsFile};

constexpr long long kSecond = 1'000'000'000;

// Opened for writing just before a save swaps it out, held across the swap, and written through
// that descriptor at a later step: only the kernel can tell that it may still be written.
const OthersAction kHeldOpen{"opened for writing, not emptied, just before the swap", holdOpen,
                             Completion::AtEachLaterStep};

class SweepRewriteInPlace : public AddressBookSweep {};
class SweepSameLengthRewrite : public AddressBookSweep {};
class SweepNeverWhole : public AddressBookSweep {};
class SweepEmptiedAndClosed : public AddressBookSweep {};
class SweepHeldOpenAcrossTheSwap : public AddressBookSweep {};
class SweepRenameOver : public AddressBookSweep {};
class SweepMove : public AddressBookSweep {};
class SweepDelete : public AddressBookSweep {};
class SweepAnotherKind : public AddressBookSweep {};
class SweepCopyWithItsUid : public AddressBookSweep {};
class SweepPlantedTemporary : public AddressBookSweep {};
class SweepKill : public AddressBookSweep {};
class SweepPowerLoss : public AddressBookSweep {};
class SweepKillAfterTheirEdit : public AddressBookSweep {};
class SweepKeyLost : public AddressBookSweep {};
class SweepFailingCall : public AddressBookSweep {};

// Truncated at k, written whole at the next step: an editor saving in place.
TEST_F(SweepRewriteInPlace, CompletedAtTheNextStep) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"rewritten in place from k, completed at k+1", beginRewriteInPlace, Completion::AtTheNextStep,
                         Where::EveryStep, Commutes::WithCallsLeavingItsFile});
    });
}

// Truncated at k and left empty until the run has ended: a slow editor, or one that stalled.
TEST_F(SweepRewriteInPlace, CompletedOnlyAfterTheRun) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"rewritten in place from k, completed after the run", beginRewriteInPlace,
                         Completion::AfterTheRun, Where::EveryStep, Commutes::WithCallsLeavingItsFile});
    });
}

// rsync --inplace -t, or a copy that keeps times onto the file: inode, size and modification
// time as they were, only the change time and the bytes tell.
TEST_F(SweepSameLengthRewrite, ItsModificationTimePutBack) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"rewritten in place at k, its size and modification time kept", keepingSizeAndTime,
                         Completion::None, Where::AtItsContact, Commutes::WithCallsLeavingItsFile});
    });
}

// The file system's clock apart from the program's (a file server whose clock is off): a file
// changed a moment ago may look long settled, or changed in the future, by the program's clock.
// A writer that stalls holding the file open, and one that keeps it changing without.
class SweepStalledWriterClockApart : public AddressBookSweep, public ::testing::WithParamInterface<long long> {};
class SweepTouchedFileClockApart : public AddressBookSweep, public ::testing::WithParamInterface<long long> {};

TEST_P(SweepStalledWriterClockApart, HeldOpenUntilAfterTheRun) {
    expectNothingBreaks([](Sweep& s) { return s.others(kStalledWriter); }, {GetParam()});
}

TEST_P(SweepTouchedFileClockApart, NeverWholeUntilAfterTheRun) {
    expectNothingBreaks([](Sweep& s) { return s.others(kKeptTouched); }, {GetParam()});
}

std::string byHowMuch(const ::testing::TestParamInfo<long long>& info) {
    const long long seconds = info.param / kSecond;
    const std::string amount = std::abs(seconds) >= 3600 ? std::to_string(std::abs(seconds) / 3600) + "Hour"
                                                          : std::to_string(std::abs(seconds)) + "Seconds";
    return amount + (seconds > 0 ? "Ahead" : "Behind");
}

const auto kClocksApart = ::testing::Values(5 * kSecond, -5 * kSecond, 3600 * kSecond, -3600 * kSecond);
INSTANTIATE_TEST_SUITE_P(TheFileSystemsClock, SweepStalledWriterClockApart, kClocksApart, byHowMuch);
INSTANTIATE_TEST_SUITE_P(TheFileSystemsClock, SweepTouchedFileClockApart, kClocksApart, byHowMuch);

// A file that another program keeps changing and never makes a whole contact while the run
// runs: the run stores every other card, and names the file.
TEST_F(SweepNeverWhole, AppendedToSlowly) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"emptied at k, appended to a byte a step, whole only after the run", appendSlowly,
                         Completion::AfterTheRun, Where::AtItsContact});
    });
}

TEST_F(SweepNeverWhole, KeptTouched) {
    expectNothingBreaks([](Sweep& s) { return s.others(kKeptTouched); });
}

// Emptied and closed at k: nobody holds it open, nothing touches it again, and only the file
// system's clock can tell that it is no old damage. Written whole once that clock has moved more
// than the wait on (the run's pauses move it), or only after the run: its card gets no second
// contact, and a run that met it so says which file.
TEST_F(SweepEmptiedAndClosed, WrittenWholeAfterTheWait) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"emptied and closed at k, written whole once the file system's clock is past the wait",
                         emptyAndClose, Completion::AfterTheWait, Where::AtItsContact, Commutes::WithCallsLeavingItsFile});
    });
}

TEST_F(SweepEmptiedAndClosed, WrittenWholeAfterTheRun) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"emptied and closed at k, written whole after the run", emptyAndClose, Completion::AfterTheRun,
                         Where::AtItsContact, Commutes::WithCallsLeavingItsFile});
    });
}

// Its edit, written through the descriptor after the save's look at any later step, is never
// lost: the file it wrote is put back at its name, or kept and named, never removed.
TEST_F(SweepHeldOpenAcrossTheSwap, WrittenAtEachLaterStep) {
    expectNothingBreaks([](Sweep& s) { return s.heldAcrossTheSwap(kHeldOpen, false); });
}

// The run killed with the displaced file held so, and the next run started at once: its recovery
// meets a file that may still be written, which is written at any step of it.
TEST_F(SweepHeldOpenAcrossTheSwap, TheRunKilledJustAfterTheFirstSwap) {
    expectNothingBreaks([](Sweep& s) { return s.heldAcrossTheSwap(kHeldOpen, true); });
}

TEST_F(SweepRenameOver, ANewVersionRenamedOverTheContact) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"a new version renamed over it at k", renameNewVersionOver, Completion::None, Where::EveryStep,
                         kAnEntryAction});
    });
}

TEST_F(SweepMove, TheContactMovedToANewName) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"moved to a new name at k", moveToNewName, Completion::None, Where::EveryStep, kAnEntryAction});
    });
}

TEST_F(SweepDelete, TheContactDeleted) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"deleted at k", removeIt, Completion::None, Where::EveryStep, kAnEntryAction});
    });
}

// Just before a swap, the contact's name given to an entry of another kind: whatever the swap
// displaces goes back at once.
TEST_F(SweepAnotherKind, ASymbolicLink) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"replaced by a symbolic link at k", replaceByALink, Completion::None, Where::AtSwaps});
    });
}

TEST_F(SweepAnotherKind, AFolder) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"replaced by a folder at k", replaceByAFolder, Completion::None, Where::AtSwaps});
    });
}

TEST_F(SweepAnotherKind, AFifo) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"replaced by a FIFO at k", replaceByAFifo, Completion::None, Where::AtSwaps});
    });
}

TEST_F(SweepCopyWithItsUid, ACopyCarryingItsUidAdded) {
    expectNothingBreaks([](Sweep& s) {
        return s.others(
            {"a copy with its UID added at k", copyWithItsUid, Completion::None, Where::EveryStep, kAnEntryAction});
    });
}

// Another user's files beside the contact, named as the temporaries of a save are, with tags
// made without the key: never the store's to move or remove, and named, as no proof holds.
TEST_F(SweepPlantedTemporary, ForgedTags) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"files named as its temporaries, with forged tags, planted at k", plantForgedNames,
                         Completion::None, Where::EveryStep, kAnEntryAction});
    });
}

// Names the store's own temporaries had in another run, planted with other contents.
TEST_F(SweepPlantedTemporary, ReplayedNames) {
    expectNothingBreaks([](Sweep& s) {
        return s.others({"files under names its temporaries had, planted at k", plantReplayedNames, Completion::None,
                         Where::AtItsContact, kAnEntryAction});
    });
}

TEST_F(SweepKill, KilledAtEveryStep) {
    expectNothingBreaks([](Sweep& s) { return s.kills(); });
}

// The machine stops at k: what the run wrote and did not sync is gone, and so is every entry it
// made, renamed or removed since it last synced the folder.
TEST_F(SweepPowerLoss, EntriesNotSyncedUndone) {
    expectNothingBreaks([](Sweep& s) { return s.kills(PowerLoss::Entries::SinceTheFolderWasSynced); });
}

// ... or the entries stay, as a file system that journals them in order keeps them, while the
// contents not synced are gone.
TEST_F(SweepPowerLoss, EntriesKept) {
    expectNothingBreaks([](Sweep& s) { return s.kills(PowerLoss::Entries::AllKept); });
}

TEST_F(SweepKillAfterTheirEdit, ThenTheNextRunAlone) {
    expectNothingBreaks([](Sweep& s) { return s.othersThenKilled(kTheirNewVersion); });
}

// As sync tools do: the contact renamed after the kill, before the next run.
TEST_F(SweepKillAfterTheirEdit, ThenTheContactMoved) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion, ThenAction{"the contact moved", moveToNewName});
    });
}

// A restore from a backup taken before the run (cp -p, rsync -t, tar): the restored file is
// their newest version, though its modification time is older than any.
TEST_F(SweepKillAfterTheirEdit, ThenABackupRestored) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion, ThenAction{"a backup from before the run restored", restoreBackup});
    });
}

// The next run without the key the killed run's temporaries were named with: what the kill
// left is neither stranded nor passed over in silence.
TEST_F(SweepKeyLost, ThenTheKeyDeleted) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion, ThenAction{"the key of the temporaries deleted", deleteTheKey, false});
    });
}

TEST_F(SweepKeyLost, ThenTheKeyReplaced) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion,
                                  ThenAction{"the key of the temporaries replaced by another", replaceTheKey, false});
    });
}

TEST_F(SweepKeyLost, ThenTheLockFileDeleted) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion, ThenAction{"the book's lock file deleted", deleteTheLockFile, false});
    });
}

TEST_F(SweepKeyLost, ThenTheBooksKeyFileDeleted) {
    expectNothingBreaks([](Sweep& s) {
        return s.othersThenKilled(kTheirNewVersion, ThenAction{"the book's key file deleted", deleteTheBooksKeyFile, false});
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
