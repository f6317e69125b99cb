#pragma once
// The sweep: one re-run of a transfer into a staged address book, repeated for every step k of
// it (every call of the files layer's seam the run makes in the book, whatever its kind), with
// something happening at k: another program acts on a contact, the run is killed (with or
// without a power loss), or call k fails. Each trial's run is judged by what it says of itself
// (its outcome and its log, beside the book it left), and then, after one clean re-run, the
// book's invariants are checked (book_invariants.hpp); what broke is gathered into a report that
// names the action, k, the call and what broke.
//
// A kill leaves nothing but the folder's contents (and what the run logged): the folder is taken
// as it is at the kill's step (or as a power loss then leaves it) and put in place once the run
// is over, which is what SIGKILL at that step would leave, without the cost of a process of its
// own for each kill.
//
// A sweep cannot pass empty: the report accounts for every step (tried, not reached, standing
// for another, never failing so, or outside what the action needs) and a suite fails when the
// run made no step, when a step is not accounted for, or when the action never acted.

#include <sys/types.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book_copies.hpp"
#include "book_invariants.hpp"
#include "labels.hpp"
#include "other_program.hpp"
#include "power_loss.hpp"
#include "system_call_hook.hpp"

namespace sweep {

// What a sweep works on, staged once: the book and how to run over it.
struct SweptBook {
    std::filesystem::path folder;
    std::vector<Card> cards;
    // The staged contacts' files, in the order an action at a call that names no contact takes
    // them in turn.
    std::vector<std::string> contactFiles;
    TheirRecord theirsBefore;  // what the other program did to the book before the run
    Labels labels;
    BookCopies* copies;
    std::function<bool()> run;                           // one run of the export; true when it completed
    std::function<void()> clearLog;                      // empties the program's log
    std::function<std::vector<std::string>()> logLines;  // the log's lines, oldest first
};

// Under what every run of a sweep but the clean re-runs is made.
struct Conditions {
    // The file system's clock set this far ahead of the program's (behind when negative): a
    // file server whose clock is off, or this machine's (testenv::LaterClock).
    long long fileSystemApartNs = 0;
};

// One step of the run as the reference run met it.
struct Step {
    testenv::SystemCall::Kind kind;
    std::string call;  // through Labels
    std::optional<std::string>
        contact;  // the contact file the call is about, when it exists (the call may be on its temporary)
    // What the book's folder holds just before the call: each entry's name, inode, permissions
    // and bytes. A kill leaves nothing but that.
    std::size_t diskState;
    // What a power loss just before the call leaves, for each PowerLoss::Entries.
    std::array<std::size_t, 2> afterLoss;
    bool holdsTemporaries;  // the folder holds a hidden file other than the book's lock
    // The files the call names or acts on (their inodes), and each staged contact file's inode
    // (0: none has its name), just before the call; whether it names or acts on the book's folder.
    std::vector<ino_t> touched;
    std::vector<ino_t> contactInodes;
    bool touchesTheFolder;
};

// What the other program does to a contact file, at step k or after a kill.
using TheirAct = void (*)(OtherProgram& other, const std::string& file);

struct OthersAction {
    std::string name;
    TheirAct act;
    // For an edit begun at k (a rewrite in place, or a file held open for writing): when it is
    // completed. Until then the file is no whole contact (or, held open, holds no edit yet).
    enum class Completion {
        None,
        AtTheNextStep,
        AfterTheRun,
        // At the first step at which the file system's clock is more than files::kRewriteWindow
        // past k (the run's pauses move it on), else after the run.
        AfterTheWait,
        // At each step after k in turn, and after the run: a sweep of its own (Sweep::heldAcrossTheSwap).
        AtEachLaterStep,
    } completion = Completion::None;
    // The steps it is tried at.
    enum class Where {
        EveryStep,     // at a call about a contact on it, at any other on each staged contact in turn
        AtItsContact,  // at the run's first call on each staged contact in turn (before the run, as
                       // it were), and at every call about a contact on it
        AtSwaps,       // just before each swap: at the rename that arms it, and at the swap
    } where = Where::EveryStep;
    // Which calls the action may change places with, so that a trial at k stands for the one at
    // k-1 on the same contact when call k-1 is one of them (Sweep::others); one completed at the
    // next step changes places with the call at k as well. Only an action that does nothing at
    // the later steps that a call could tell apart by their number changes places with any call:
    // one that changes the contact's bytes alone, with a call that neither names nor acts on its
    // file nor lets time pass; one that adds, removes or renames entries, with such a call that
    // leaves the folder itself alone too (neither lists it nor looks at its stamps).
    enum class Commutes { WithNoCall, WithCallsLeavingItsFile, WithCallsLeavingItsFileAndFolder } commutes =
        Commutes::WithNoCall;
};

// What the other program, or anyone else, does after a kill, before the next run.
struct ThenAction {
    std::string name;
    TheirAct act;
    bool onTheContact = true;  // it acts on the contact acted on at k, and only while it is there
};

struct Finding {
    std::string invariant;
    std::string what;
    int k;             // -1: the run without any action
    std::string call;  // the call at k, as the run met it
};

struct SweepReport {
    std::string action;
    int steps = 0;
    int trials = 0;
    int tried = 0;                // steps with a trial that reached its step
    int notReached = 0;           // steps whose every trial's run ended before it
    int standingForOthers = 0;    // steps not tried, a trial at an earlier step being the same (see Sweep)
    int neverSo = 0;              // steps not tried, their call never failing with the error swept
    int outsideTheAction = 0;     // steps not tried, the action not meant for their call
    int unaccounted = 0;          // steps none of the above: a fault of the sweep
    int didNotAct = 0;            // trials at whose step the other program found nothing to act on
    // An action completed AtEachLaterStep: the later steps it was completed at, and those passed
    // over as a trial at an earlier later step is theirs (Sweep::heldAcrossTheSwap).
    int laterTried = 0;
    int laterStandingForOthers = 0;
    int callsMade = 0;            // every call of the seam the reference run made, in the book or not
    double processorSeconds = 0;  // this process's and its children's
    std::vector<Finding> findings;
    std::vector<std::string> harnessErrors;  // the sweep could not do what it meant to

    // What makes the sweep prove less than it says, each in words: no step, steps unaccounted,
    // an action that never acted, no trial reaching its step. Empty when it tried what it claims.
    std::vector<std::string> emptiness() const;
    // The findings grouped by invariant, then by what broke, each with the steps it broke at.
    std::string text() const;
};

class Sweep {
public:
    Sweep(SweptBook& book, Conditions conditions = {}) : book_(book), conditions_(conditions) {}

    // The steps of one run without any action, and what broke after it, a power loss and a
    // clean re-run. Also notes the names the run's temporaries had (replayableNames).
    SweepReport reference();
    // At the steps `action.where` says, the other program acts: on the contact the call at k is
    // about, else on each staged contact in turn. A trial at k whose action and call k-1 may
    // come in either order (OthersAction::commutes) stands for the trial at k-1 on that contact.
    SweepReport others(const OthersAction& action);
    // At every step k, the run is killed. A kill leaves only the folder's contents, so a step
    // that finds them as the step before did is not tried again.
    // With `powerLoss`, what the run had not made durable is dropped as well (PowerLoss), and a
    // step is tried again only where that leaves another folder.
    SweepReport kills(std::optional<PowerLoss::Entries> powerLoss = std::nullopt);
    // At every step k, the other program acts on the contact the call at k is about (else on the
    // first staged contact), the run is killed at the next step, and then, before the clean
    // re-run, `then` happens (when given). Where neither call k nor the one before changed the
    // folder, and both are about the same contact, the trial at the step before is this one's.
    // A `then` that is not on the contact is tried only where the kill leaves a temporary.
    SweepReport othersThenKilled(const OthersAction& action, const std::optional<ThenAction>& then = std::nullopt);
    // At each swap of a contact with its save, the other program begins `action` (one completed
    // AtEachLaterStep: it opens the contact for writing) just before it, and completes it at each
    // step after it in turn, and after the run: each step is a trial, as the trial that
    // completes it after the run made them. With `killedAfterTheSwap`, at the first swap alone,
    // the run is killed at the step after it, the next run starts at once, the other program
    // holding the file it began on still (holdAgain), and completes at each step of that run in
    // turn, and after it: that run is the one judged.
    // A completion at a later step stands for the one at the step before when that step's call
    // neither reads, writes nor looks at the file begun on (it may open, close, rename or unlink
    // it, or ask for its lease) nor is a pause: the two may come in either order. And a round
    // of the run's looks (its calls up to and with its pauses) that repeats the round before it,
    // call for call (their kinds, the contacts they are about, whether they see that file),
    // stands for it: only the clock tells the two apart, and a file held open is judged by the
    // kernel's word, not by the clock.
    SweepReport heldAcrossTheSwap(const OthersAction& action, bool killedAfterTheSwap);
    // At every step k, the call fails with `error` (and only that call). A run that completes
    // all the same then meets a power loss before it is judged: what it says it stored must
    // be on the disk.
    SweepReport failures(int error);

    const std::vector<Step>& steps() const { return steps_; }
    // The names the reference run's temporaries had, with the contact file each was for.
    const std::vector<std::pair<std::string, std::string>>& replayableNames() const { return replayable_; }

private:
    struct Plan;
    struct Plans;
    struct Trial;
    // Runs one trial; whether its run came to its step.
    bool runTrial(const Plan& plan, SweepReport& report);
    // Whether the steps k-1 and k find the folder alike (and, with `alsoAfter`, step k+1 too).
    bool sameFolderAsTheStepBefore(int k, bool alsoAfter) const;
    // Whether `action` on `subject` (a staged contact file) at step k and call k-1 may come in
    // either order (OthersAction::commutes), the subject acted on at k-1 too (or stood for), and
    // keeping its file. `tried` holds the contacts acted on at each step before k.
    bool commutesWithTheCallBefore(int k, const OthersAction& action, const std::string& subject,
                                   const std::vector<std::vector<std::string>>& tried) const;
    // The clean re-run, the checks, and what broke noted in `report`.
    void finish(Trial& trial, SweepReport& report);
    SweepReport sweepAll(std::string action, const Plans& plans);

    SweptBook& book_;
    Conditions conditions_;
    std::vector<Step> steps_;
    int callsMade_ = 0;  // by the reference run
    // Each step of the judged run of the last trial that begins an action completed
    // AtEachLaterStep and completes it after the run (whose steps the later trials complete it at).
    struct SeenStep {
        testenv::SystemCall::Kind kind;
        std::string contact;        // the first contact file it is about; "" for none
        bool seesTheFile = false;   // reads, writes or stamps the file the action began on, or looks at it
        bool operator==(const SeenStep&) const = default;
    };
    std::vector<SeenStep> judgedCalls_;
    // Of the steps `seen` from `first` on, those a completion at an earlier one stands for (above).
    static std::vector<bool> standingForEarlier(const std::vector<SeenStep>& seen, int first);
    std::vector<std::pair<std::string, std::string>> replayable_;
};

}  // namespace sweep
