#pragma once
// The sweep: one re-run of a transfer into a staged address book, repeated for every step k of
// it (every call of the files layer's seam the run makes in the book, whatever its kind), with
// something happening at k: another program acts on a contact, the run is killed, or call k
// fails. After each such run and one clean re-run, the book's invariants are checked
// (book_invariants.hpp); what broke is gathered into a report that names the action, k, the
// call and what broke.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book_copies.hpp"
#include "book_invariants.hpp"
#include "labels.hpp"
#include "other_program.hpp"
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

// One step of the run as the reference run met it.
struct Step {
    testenv::SystemCall::Kind kind;
    std::string call;  // through Labels
    std::optional<std::string>
        contact;  // the contact file the call is about, when it exists (the call may be on its temporary)
    // What the book's folder holds just before the call: each entry's name, inode, permissions
    // and bytes. A kill leaves nothing but that.
    std::size_t diskState;
};

// What the other program does to a contact file, at step k or after a kill.
using TheirAct = void (*)(OtherProgram& other, const std::string& file);

struct OthersAction {
    std::string name;
    TheirAct act;
    // For an edit begun at k (a rewrite in place): when it is completed.
    enum class Completion { None, AtTheNextStep, AfterTheRun } completion = Completion::None;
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
    int notReached = 0;           // trials whose run ended before step k
    int standingForOthers = 0;    // steps not tried, a trial at an earlier step being the same (see Sweep)
    int neverSo = 0;              // steps not tried, their call never failing with the error swept
    double processorSeconds = 0;  // this process's and its children's
    std::vector<Finding> findings;
    std::vector<std::string> harnessErrors;  // the sweep could not do what it meant to

    // The findings grouped by invariant, then by what broke, each with the steps it broke at.
    std::string text() const;
};

class Sweep {
public:
    explicit Sweep(SweptBook& book) : book_(book) {}

    // The steps of one run without any action, and what broke after it and a clean re-run.
    SweepReport reference();
    // At every step k, the other program acts: on the contact the call at k is about, else on
    // each staged contact in turn.
    SweepReport others(const OthersAction& action);
    // At every step k, the run is killed (SIGKILL), in a child process. A kill leaves only the
    // folder's contents, so a step that finds them as the step before did is not tried again.
    SweepReport kills();
    // At every step k, the other program acts on the contact the call at k is about (else on the
    // first staged contact), the run is killed at the next step, and then, before the clean
    // re-run, the other program does `then` (when given) to the contact it acted on. Where
    // neither call k nor the one before changed the folder, and both are about the same contact,
    // the trial at the step before is this one's.
    SweepReport othersThenKilled(const OthersAction& action, const std::string& thenName, TheirAct then);
    // At every step k, the call fails with `error` (and only that call).
    SweepReport failures(int error);

    const std::vector<Step>& steps() const { return steps_; }

private:
    struct Plan;
    struct Trial;
    void runTrial(const Plan& plan, SweepReport& report);
    // Runs `run` in a child process, which writes its trial's account (Trial::text) to the pipe
    // `lastWords` when it ends, or as it is killed; `trial` takes that account and how it ended.
    void runInChild(int lastWords[2], Trial& trial, const std::function<bool()>& run);
    // Whether the steps k-1 and k find the folder alike (and, with `alsoAfter`, step k+1 too).
    bool sameFolderAsTheStepBefore(int k, bool alsoAfter) const;
    // The clean re-run, the checks, and what broke noted in `report`.
    void finish(const Trial& trial, SweepReport& report);
    template <class Plans>
    SweepReport sweepAll(std::string action, Plans&& plans);

    SweptBook& book_;
    std::vector<Step> steps_;
};

}  // namespace sweep
