#include "sweep.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "call_sites.hpp"
#include "files/temporary.hpp"
#include "files/writers.hpp"
#include "later_clock.hpp"
#include "sweep_calls.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

using testenv::SystemCall;

double processorSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage usage {};
        ::getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Counts the steps of a run over `book` and calls `atStep(k, call)` at each; what it returns
// fails the call (0 lets it run). A call that runs is told to `durable`, when given.
class StepHook {
public:
    StepHook(const fs::path& book, long long fileSystemApartNs, std::function<int(int, const SystemCall&)> atStep,
             PowerLoss* durable = nullptr)
        : calls_(fileSystemApartNs, [this, book, atStep = std::move(atStep), durable](const SystemCall& call) {
              ++callsMade_;
              if (!isStepIn(call, book)) return 0;
              const int error = atStep(next_++, call);
              if (error == 0 && durable) durable->noteCall(call);
              return error;
          }) {}

    // Every call of the seam so far, a step or not.
    int callsMade() const { return callsMade_; }
    // The file system's time now, as the run's clock moved it on (its pauses), less how far it
    // is set apart.
    long long fileSystemNow() const {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec + calls_.aheadNs();
    }

private:
    int next_ = 0;
    int callsMade_ = 0;
    SweepCalls calls_;
};

bool isVisibleFile(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first contact file `call` is about that exists.
std::optional<std::string> existingContactOf(const SystemCall& call, const fs::path& book) {
    for (const std::string& file : contactFilesOf(call, book)) {
        if (isVisibleFile(book / file)) return file;
    }
    return std::nullopt;
}

// What the folder `book` holds: each entry's name, inode, permissions and bytes.
std::size_t folderStateOf(const fs::path& book) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(book)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        entries.push_back(entry.path().filename().string() + '\0' + std::to_string(st.st_ino) + '\0' +
                          std::to_string(st.st_mode) + '\0' +
                          (S_ISREG(st.st_mode) ? testenv::fileText(entry.path()) : ""));
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& e : entries) all += e + '\n';
    return std::hash<std::string>{}(all);
}

// The inodes of the files `call` names or acts on, as they are just before it runs (through the
// system's own calls: none of them is a step).
std::vector<ino_t> touchedBy(const SystemCall& call) {
    std::vector<ino_t> out;
    struct stat st {};
    for (const char* name : {call.name, call.to}) {
        if (name && ::fstatat(call.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) out.push_back(st.st_ino);
    }
    if (!call.name && call.fd >= 0 && ::fstat(call.fd, &st) == 0) out.push_back(st.st_ino);
    return out;
}

// Each of `files`' inode in `book` (0 where none has the name).
std::vector<ino_t> inodesOf(const fs::path& book, const std::vector<std::string>& files) {
    std::vector<ino_t> out;
    for (const std::string& file : files) {
        struct stat st {};
        out.push_back(::lstat((book / file).c_str(), &st) == 0 ? st.st_ino : 0);
    }
    return out;
}

// Whether the folder `book` holds a hidden entry other than its lock and key: what a killed save may leave.
bool holdsTemporaries(const fs::path& book) {
    for (const auto& entry : fs::directory_iterator(book)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' && !isTheBooksOwn(name)) return true;
    }
    return false;
}

// "3-5, 9, 12": the steps, as ranges.
std::string rangesOf(std::vector<int> ks) {
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    std::string out;
    for (std::size_t i = 0; i < ks.size();) {
        std::size_t j = i;
        while (j + 1 < ks.size() && ks[j + 1] == ks[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += ks[i] < 0 ? std::string("none (no action)") : std::to_string(ks[i]);
        if (j > i) out += "-" + std::to_string(ks[j]);
        i = j + 1;
    }
    return out;
}

// Whether a call of `kind` on a file neither reads, writes nor stamps its bytes, nor looks at
// them or its stamps: a write to the file through another descriptor and the call may come in
// either order. (A name's change stamps the file's change time as a write does.)
bool blindToItsBytes(SystemCall::Kind kind) {
    switch (kind) {
        case SystemCall::Open:
        case SystemCall::Close:
        case SystemCall::Control:
        case SystemCall::Rename:
        case SystemCall::RenameExchange:
        case SystemCall::RenameNoReplace:
        case SystemCall::Link:
        case SystemCall::Unlink: return true;
        default: return false;
    }
}

constexpr std::size_t indexOf(PowerLoss::Entries entries) { return entries == PowerLoss::Entries::AllKept ? 1 : 0; }

}  // namespace

// What happens in one trial.
struct Sweep::Plan {
    int k = -1;                            // -1: nothing happens
    std::size_t turn = 0;                  // the staged contact acted on where the call at k is about none
    const OthersAction* others = nullptr;  // acts at k
    int error = 0;                         // call k fails with it
    std::optional<int> killAt;             // the run is killed at this step
    // With a kill, what the run had not made durable is dropped; without one, a run that
    // completes meets the power loss after it.
    std::optional<PowerLoss::Entries> powerLoss;
    const ThenAction* then = nullptr;  // after the kill, before the clean re-run
    // An action completed AtEachLaterStep: the step of the judged run it completes at; -1 after it.
    int completeAt = -1;
    // After the kill, the next run starts at once, hooked as the killed one was: the run judged.
    bool nextRunIsJudged = false;
};

// The trials a sweep makes, and the steps it passes over, each with why.
struct Sweep::Plans {
    // What became of a step.
    enum class Fate { Unaccounted, Tried, NotReached, StandsForAnother, NeverSo, OutsideTheAction };
    std::vector<Plan> trials;
    std::vector<std::pair<int, Fate>> passedOver;
};

// What one trial's run did.
struct Sweep::Trial {
    int k = -1;
    bool reached = false;  // the run came to step k
    bool acted = false;    // the other program acted there
    std::string call;      // the call at k, and what it acted on
    std::string subject;   // the contact file the other program acted on
    int injectedError = 0;
    RunOutcome run;
    TheirRecord theirs;
    std::optional<BookState> afterTheRun;
    std::string unwhole;  // the contact file the other program kept from being whole until after the run
};

bool Sweep::sameFolderAsTheStepBefore(int k, bool alsoAfter) const {
    if (k == 0) return false;
    const auto state = [&](int i) { return steps_[static_cast<std::size_t>(i)].diskState; };
    if (state(k) != state(k - 1)) return false;
    return !alsoAfter || (k + 1 < static_cast<int>(steps_.size()) && state(k + 1) == state(k));
}

bool Sweep::runTrial(const Plan& plan, SweepReport& report) {
    book_.copies->restore();
    book_.clearLog();
    Trial trial;
    trial.k = plan.k;
    OtherProgram other(book_.folder, "their", book_.theirsBefore);
    other.knowNamesSeen(replayable_);
    OtherProgram later(book_.folder, "later");
    if (plan.then && plan.then->onTheContact) {
        for (const std::string& file : book_.contactFiles) later.backUp(file);
    }
    const auto guarded = [&](const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            report.harnessErrors.push_back("at step " + std::to_string(plan.k) + ": " + e.what());
        }
    };
    std::optional<PowerLoss> durable;
    if (plan.powerLoss) guarded([&] { durable.emplace(book_.folder); });
    // What the kill left: the book on a shelf of its own, and the log; the run goes on, unseen.
    std::optional<fs::path> killed;
    using Completion = OthersAction::Completion;
    const Completion completion = plan.others ? plan.others->completion : Completion::None;
    const StepHook* hookNow = nullptr;    // the run's, for its file system's clock
    std::optional<long long> actedAt;  // by that clock
    // The judged run's steps, for the trials that complete the action at each of them.
    const bool seesSteps = completion == Completion::AtEachLaterStep && plan.completeAt < 0;
    judgedCalls_.clear();
    // Where the action was completed, for a trial that names its step.
    const auto completeNow = [&](int index, const SystemCall& call) {
        guarded([&] { other.completeRewrite(); });
        trial.call += " [completed at step " + std::to_string(index) + (plan.nextRunIsJudged ? " of the next run" : "") + ", " +
                      book_.labels.describe(call) + "]";
    };
    const auto see = [&](const SystemCall& call) {
        if (!seesSteps) return;
        const std::vector<std::string> about = contactFilesOf(call, book_.folder);
        const std::vector<ino_t> touched = touchedBy(call);
        const ino_t file = other.rewritten();
        const bool onTheFile = file != 0 && std::find(touched.begin(), touched.end(), file) != touched.end();
        judgedCalls_.push_back({call.kind, about.empty() ? std::string() : about.front(), onTheFile && !blindToItsBytes(call.kind)});
    };
    const auto atStep = [&](int index, const SystemCall& call) -> int {
        if (killed) return 0;
        if (!plan.nextRunIsJudged) see(call);
        if (plan.others && index > plan.k) guarded([&] { other.keepAtIt(); });
        const bool completesNow =
            (completion == Completion::AtTheNextStep && index == plan.k + 1) ||
            (completion == Completion::AfterTheWait && actedAt && hookNow->fileSystemNow() > *actedAt + files::kRewriteWindow);
        if (completesNow) guarded([&] { other.completeRewrite(); });
        if (completion == Completion::AtEachLaterStep && !plan.nextRunIsJudged && index == plan.completeAt) completeNow(index, call);
        if (index == plan.k) {
            trial.reached = true;
            trial.call = book_.labels.describe(call);
            if (plan.others) {
                const std::optional<std::string> named = existingContactOf(call, book_.folder);
                trial.subject = named ? *named : book_.contactFiles[plan.turn];
                trial.call += " [acting on " + book_.labels(trial.subject) + "]";
                if (isVisibleFile(book_.folder / trial.subject)) {
                    const int before = other.acts();
                    guarded([&] { plan.others->act(other, trial.subject); });
                    trial.acted = other.acts() > before;
                    if (trial.acted) actedAt = hookNow->fileSystemNow();
                }
            }
            if (plan.error) {
                trial.injectedError = plan.error;
                return plan.error;
            }
        }
        if (plan.killAt && index == *plan.killAt) {
            guarded([&] {
                if (durable) {
                    const fs::path shelf = book_.copies->newShelf();
                    durable->leaveAfterLoss(*plan.powerLoss, book_.copies->bookOn(shelf));
                    killed = shelf;
                } else {
                    killed = book_.copies->snapshot();
                }
            });
            trial.run = {RunOutcome::End::Killed, book_.logLines()};
            trial.theirs = other.record();
        }
        return 0;
    };
    // The run judged has ended: the other program completes what it began, and the run and the
    // book it left are noted.
    const auto judge = [&](bool completed) {
        if (completion == Completion::AtEachLaterStep && plan.completeAt < 0) trial.call += " [completed after the run]";
        guarded([&] { other.completeRewrite(); });
        trial.run = {completed ? RunOutcome::End::Completed : RunOutcome::End::Failed, book_.logLines()};
        trial.theirs = other.record();
        // What a run that completed says it stored is on the disk: a power loss now keeps it.
        if (durable && completed) {
            guarded([&] {
                const fs::path shelf = book_.copies->newShelf();
                durable->leaveAfterLoss(*plan.powerLoss, book_.copies->bookOn(shelf));
                book_.copies->restoreFrom(shelf);
            });
        }
        trial.afterTheRun = BookState::read(book_.folder);
        const bool unwholeDuringTheRun = completion == Completion::AfterTheRun || completion == Completion::AfterTheWait;
        if (unwholeDuringTheRun && trial.acted) trial.unwhole = trial.subject;
    };
    bool completed = false;
    {
        const StepHook hook(book_.folder, conditions_.fileSystemApartNs, atStep, durable ? &*durable : nullptr);
        hookNow = &hook;
        completed = book_.run();
    }
    if (killed && plan.nextRunIsJudged) {
        guarded([&] { book_.copies->restoreFrom(*killed); });
        guarded([&] { other.holdAgain(); });
        book_.clearLog();
        judgedCalls_.clear();
        const auto atNextStep = [&](int index, const SystemCall& call) -> int {
            see(call);
            if (index == plan.completeAt) completeNow(index, call);
            return 0;
        };
        {
            const StepHook hook(book_.folder, conditions_.fileSystemApartNs, atNextStep);
            completed = book_.run();
        }
        judge(completed);
    } else if (killed) {
        guarded([&] { book_.copies->restoreFrom(*killed); });
        if (plan.then) {
            if (!plan.then->onTheContact) {
                guarded([&] { plan.then->act(later, trial.subject); });
            } else if (!trial.subject.empty() && isVisibleFile(book_.folder / trial.subject)) {
                later.continueFrom(trial.theirs);
                guarded([&] { plan.then->act(later, trial.subject); });
                trial.theirs = later.record();
            }
        }
    } else {
        judge(completed);
    }
    if (plan.others && trial.reached && !trial.acted) ++report.didNotAct;
    finish(trial, report);
    return trial.reached;
}

void Sweep::finish(Trial& trial, SweepReport& report) {
    TrialResult result;
    result.cards = &book_.cards;
    result.theirs = std::move(trial.theirs);
    result.run = std::move(trial.run);
    result.injectedError = trial.injectedError;
    result.afterTheRun = std::move(trial.afterTheRun);
    result.unwholeDuringTheRun = trial.unwhole;
    book_.clearLog();
    bool cleanCompleted = false;
    {
        // Its pauses pass at once too: a re-run over what a trial wrote a moment ago waits for
        // the files' stamps to settle, which is no part of what it is run for.
        const testenv::LaterClock waitsPassAtOnce(0, [](const SystemCall&) { return 0; }, true);
        cleanCompleted = book_.run();
    }
    result.cleanRerun = {cleanCompleted ? RunOutcome::End::Completed : RunOutcome::End::Failed, book_.logLines()};
    result.book = BookState::read(book_.folder);
    ++report.trials;
    for (Break& b : checkInvariants(result, book_.labels)) {
        report.findings.push_back({std::move(b.invariant), std::move(b.what), trial.k, trial.call});
    }
}

SweepReport Sweep::sweepAll(std::string action, const Plans& plans) {
    SweepReport report{std::move(action), static_cast<int>(steps_.size())};
    report.callsMade = callsMade_;
    const double start = processorSeconds();
    std::vector<Plans::Fate> fates(steps_.size(), Plans::Fate::Unaccounted);
    for (const auto& [k, fate] : plans.passedOver) fates[static_cast<std::size_t>(k)] = fate;
    for (const Plan& plan : plans.trials) {
        Plans::Fate& fate = fates.at(static_cast<std::size_t>(plan.k));
        if (fate == Plans::Fate::Unaccounted) fate = Plans::Fate::NotReached;
        if (runTrial(plan, report)) fate = Plans::Fate::Tried;
        // Completed at each step of the judged run after k in turn, as that trial's run made them.
        if (plan.others && plan.others->completion == OthersAction::Completion::AtEachLaterStep && plan.completeAt < 0) {
            const std::vector<SeenStep> seen = judgedCalls_;
            const int first = plan.nextRunIsJudged ? 0 : plan.k + 1;
            const std::vector<bool> standing = standingForEarlier(seen, first);
            for (int at = first; at < static_cast<int>(seen.size()); ++at) {
                if (standing[static_cast<std::size_t>(at)]) {
                    ++report.laterStandingForOthers;
                    continue;
                }
                Plan later = plan;
                later.completeAt = at;
                runTrial(later, report);
                ++report.laterTried;
            }
        }
    }
    for (const Plans::Fate fate : fates) {
        switch (fate) {
            case Plans::Fate::Tried: ++report.tried; break;
            case Plans::Fate::NotReached: ++report.notReached; break;
            case Plans::Fate::StandsForAnother: ++report.standingForOthers; break;
            case Plans::Fate::NeverSo: ++report.neverSo; break;
            case Plans::Fate::OutsideTheAction: ++report.outsideTheAction; break;
            case Plans::Fate::Unaccounted: ++report.unaccounted; break;
        }
    }
    report.processorSeconds = processorSeconds() - start;
    return report;
}

SweepReport Sweep::reference() {
    SweepReport report{"no action"};
    const double start = processorSeconds();
    book_.copies->restore();
    book_.clearLog();
    steps_.clear();
    replayable_.clear();
    Trial trial;
    std::optional<PowerLoss> durable;
    struct stat folder {};
    try {
        durable.emplace(book_.folder);
        if (::stat(book_.folder.c_str(), &folder) != 0) throw std::runtime_error("cannot look at " + book_.folder.string());
    } catch (const std::exception& e) {
        report.harnessErrors.push_back(e.what());
        return report;
    }
    bool completed = false;
    {
        const auto noteStep = [&](int, const SystemCall& call) {
            std::vector<ino_t> touched = touchedBy(call);
            const bool touchesTheFolder = std::find(touched.begin(), touched.end(), folder.st_ino) != touched.end();
            steps_.push_back({call.kind, book_.labels.describe(call), existingContactOf(call, book_.folder),
                              folderStateOf(book_.folder),
                              {durable->stateAfterLoss(PowerLoss::Entries::SinceTheFolderWasSynced),
                               durable->stateAfterLoss(PowerLoss::Entries::AllKept)},
                              holdsTemporaries(book_.folder), std::move(touched),
                              inodesOf(book_.folder, book_.contactFiles), touchesTheFolder});
            // The names its temporaries have, for the other program to plant again later.
            for (const char* name : {call.name, call.to}) {
                if (!name) continue;
                const std::string entry = fs::path(name).filename().string();
                const std::optional<std::string> target = contactFileOf(book_.folder / entry, book_.folder);
                if (!target || !files::parseTemporaryName(entry)) continue;
                if (std::find(replayable_.begin(), replayable_.end(), std::pair{entry, *target}) == replayable_.end())
                    replayable_.emplace_back(entry, *target);
            }
            return 0;
        };
        const StepHook hook(book_.folder, conditions_.fileSystemApartNs, noteStep, &*durable);
        completed = book_.run();
        report.callsMade = callsMade_ = hook.callsMade();
    }
    trial.run = {completed ? RunOutcome::End::Completed : RunOutcome::End::Failed, book_.logLines()};
    trial.theirs = book_.theirsBefore;
    try {
        // What a run that completed says it stored is on the disk: a power loss now keeps it.
        if (completed) {
            const fs::path shelf = book_.copies->newShelf();
            durable->leaveAfterLoss(PowerLoss::Entries::SinceTheFolderWasSynced, book_.copies->bookOn(shelf));
            book_.copies->restoreFrom(shelf);
        }
        trial.afterTheRun = BookState::read(book_.folder);
    } catch (const std::exception& e) {
        report.harnessErrors.push_back(e.what());
    }
    finish(trial, report);
    report.steps = static_cast<int>(steps_.size());
    report.tried = report.steps;  // each run through once, nothing happening at it
    report.processorSeconds = processorSeconds() - start;
    return report;
}

SweepReport Sweep::others(const OthersAction& action) {
    Plans plans;
    std::vector<std::vector<std::string>> tried(steps_.size());  // the contacts acted on at each step, or stood for
    const auto isSwap = [&](std::size_t k) {
        const auto kind = [&](std::size_t i) { return i < steps_.size() ? steps_[i].kind : SystemCall::Sleep; };
        // The swap, and the rename that arms the temporary just before it.
        return kind(k) == SystemCall::RenameExchange ||
               (kind(k) == SystemCall::Rename && kind(k + 1) == SystemCall::RenameExchange);
    };
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        const Step& step = steps_[static_cast<std::size_t>(k)];
        std::size_t turns = 0;  // how many trials at k: on the contact the call is about, or on each in turn
        switch (action.where) {
            case OthersAction::Where::EveryStep: turns = step.contact ? 1 : book_.contactFiles.size(); break;
            case OthersAction::Where::AtItsContact:
                turns = step.contact ? 1 : k == 0 ? book_.contactFiles.size() : 0;
                break;
            case OthersAction::Where::AtSwaps: turns = step.contact && isSwap(static_cast<std::size_t>(k)) ? 1 : 0; break;
        }
        if (turns == 0) plans.passedOver.emplace_back(k, Plans::Fate::OutsideTheAction);
        bool standsForAll = turns > 0;
        for (std::size_t turn = 0; turn < turns; ++turn) {
            const std::string subject = turns == 1 && step.contact ? *step.contact : book_.contactFiles[turn];
            if (commutesWithTheCallBefore(k, action, subject, tried)) {
                tried[static_cast<std::size_t>(k)].push_back(subject);
                continue;
            }
            standsForAll = false;
            tried[static_cast<std::size_t>(k)].push_back(subject);
            plans.trials.push_back({k, turn, &action});
        }
        if (standsForAll) plans.passedOver.emplace_back(k, Plans::Fate::StandsForAnother);
    }
    return sweepAll(action.name, plans);
}

bool Sweep::commutesWithTheCallBefore(int k, const OthersAction& action, const std::string& subject,
                                      const std::vector<std::vector<std::string>>& tried) const {
    using Commutes = OthersAction::Commutes;
    if (k == 0 || action.commutes == Commutes::WithNoCall) return false;
    const auto at = static_cast<std::size_t>(k);
    const Step& before = steps_[at - 1];
    const auto& onBefore = tried[at - 1];
    if (std::find(onBefore.begin(), onBefore.end(), subject) == onBefore.end()) return false;
    const auto staged = std::find(book_.contactFiles.begin(), book_.contactFiles.end(), subject);
    if (staged == book_.contactFiles.end()) return false;
    if (action.commutes == Commutes::WithCallsLeavingItsFileAndFolder && before.touchesTheFolder) return false;
    const auto which = static_cast<std::size_t>(staged - book_.contactFiles.begin());
    const ino_t file = steps_[at].contactInodes[which];
    const auto leavesTheFile = [&](const Step& step) {
        return step.kind != SystemCall::Sleep && std::find(step.touched.begin(), step.touched.end(), file) == step.touched.end();
    };
    // Completed at the next step, the action's second half and call k change places too.
    const bool completedNext = action.completion == OthersAction::Completion::AtTheNextStep;
    return file != 0 && before.contactInodes[which] == file && leavesTheFile(before) &&
           (!completedNext || (at + 1 < steps_.size() && steps_[at + 1].contactInodes[which] == file && leavesTheFile(steps_[at])));
}

SweepReport Sweep::kills(std::optional<PowerLoss::Entries> powerLoss) {
    Plans plans;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        const auto afterLoss = [&](int i) { return steps_[static_cast<std::size_t>(i)].afterLoss[indexOf(*powerLoss)]; };
        const bool likeTheStepBefore =
            powerLoss ? k > 0 && afterLoss(k) == afterLoss(k - 1) : sameFolderAsTheStepBefore(k, false);
        if (likeTheStepBefore) {
            plans.passedOver.emplace_back(k, Plans::Fate::StandsForAnother);
        } else {
            plans.trials.push_back({k, 0, nullptr, 0, k, powerLoss});
        }
    }
    std::string name = "killed at k";
    if (powerLoss) {
        name += powerLoss == PowerLoss::Entries::AllKept ? ", the power lost: contents not synced dropped"
                                                         : ", the power lost: contents and entries not synced dropped";
    }
    return sweepAll(name, plans);
}

SweepReport Sweep::othersThenKilled(const OthersAction& action, const std::optional<ThenAction>& then) {
    Plans plans;
    const ThenAction* const after = then ? &*then : nullptr;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        // A call about no contact acts on the first staged one alone: what the kill then leaves is
        // an edit the next run finds, as the sweeps without a kill try for each.
        const Step& step = steps_[static_cast<std::size_t>(k)];
        const bool likeTheStepBefore =
            sameFolderAsTheStepBefore(k, true) && step.contact == steps_[static_cast<std::size_t>(k - 1)].contact;
        const bool leavesTemporaries = k + 1 < static_cast<int>(steps_.size()) && steps_[static_cast<std::size_t>(k + 1)].holdsTemporaries;
        if (after && !after->onTheContact && !leavesTemporaries) {
            plans.passedOver.emplace_back(k, Plans::Fate::OutsideTheAction);
        } else if (likeTheStepBefore) {
            plans.passedOver.emplace_back(k, Plans::Fate::StandsForAnother);
        } else {
            plans.trials.push_back({k, 0, &action, 0, k + 1, std::nullopt, after});
        }
    }
    return sweepAll(action.name + ", killed at k+1" + (then ? ", then " + then->name : std::string()), plans);
}

std::vector<bool> Sweep::standingForEarlier(const std::vector<SeenStep>& seen, int first) {
    std::vector<bool> standing(seen.size(), false);
    const auto begin = static_cast<std::size_t>(std::max(first, 0));
    for (std::size_t at = begin + 1; at < seen.size(); ++at) {
        standing[at] = !seen[at - 1].seesTheFile && seen[at - 1].kind != SystemCall::Sleep;
    }
    // The rounds: each up to and with its pauses. The last, with no pause after it, repeats none.
    std::vector<std::pair<std::size_t, std::size_t>> rounds;  // [from, to)
    const auto isPause = [&](std::size_t at) { return at < seen.size() && seen[at].kind == SystemCall::Sleep; };
    for (std::size_t from = begin, at = begin; at < seen.size(); ++at) {
        if (!isPause(at) || isPause(at + 1)) continue;
        rounds.emplace_back(from, at + 1);
        from = at + 1;
    }
    for (std::size_t r = 1; r < rounds.size(); ++r) {
        const auto [from, to] = rounds[r];
        const auto [before, end] = rounds[r - 1];
        if (!std::equal(seen.begin() + static_cast<long>(from), seen.begin() + static_cast<long>(to),
                        seen.begin() + static_cast<long>(before), seen.begin() + static_cast<long>(end)))
            continue;
        for (std::size_t at = from; at < to; ++at) standing[at] = true;
    }
    return standing;
}

SweepReport Sweep::heldAcrossTheSwap(const OthersAction& action, bool killedAfterTheSwap) {
    Plans plans;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        const Step& step = steps_[static_cast<std::size_t>(k)];
        const bool swap = step.kind == SystemCall::RenameExchange && step.contact;
        if (!swap || (killedAfterTheSwap && !plans.trials.empty())) {
            plans.passedOver.emplace_back(k, Plans::Fate::OutsideTheAction);
            continue;
        }
        Plan plan{k, 0, &action};
        if (killedAfterTheSwap) {
            plan.killAt = k + 1;
            plan.nextRunIsJudged = true;
        }
        plans.trials.push_back(plan);
    }
    return sweepAll(action.name + (killedAfterTheSwap ? ", the run killed just after the first swap and the next run "
                                                        "started at once, completed at each of its steps"
                                                      : ", completed at each later step"),
                    plans);
}

SweepReport Sweep::failures(int error) {
    Plans plans;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        if (canFailWith(steps_[static_cast<std::size_t>(k)].kind, error)) {
            plans.trials.push_back({k, 0, nullptr, error, std::nullopt, PowerLoss::Entries::SinceTheFolderWasSynced});
        } else {
            plans.passedOver.emplace_back(k, Plans::Fate::NeverSo);
        }
    }
    return sweepAll(std::string("call k fails with ") + ::strerrorname_np(error), plans);
}

std::vector<std::string> SweepReport::emptiness() const {
    std::vector<std::string> out;
    if (steps == 0) {
        out.push_back("the run made no step in the book (the seam saw " + std::to_string(callsMade) +
                      " calls of the run's, and recognised none as a step)");
    }
    const int accounted = tried + notReached + standingForOthers + neverSo + outsideTheAction;
    if (unaccounted > 0 || accounted != steps) {
        out.push_back(std::to_string(steps - accounted) + " of the " + std::to_string(steps) +
                      " steps were neither tried nor passed over for a reason");
    }
    if (steps > 0 && tried == 0) out.push_back("no trial's run came to its step");
    if (trials > 0 && didNotAct == trials) out.push_back("the other program found nothing to act on in any trial");
    if (laterStandingForOthers > 0 && laterTried == 0) out.push_back("no later step was tried");
    return out;
}

std::string SweepReport::text() const {
    std::ostringstream out;
    out << action << ": " << trials << " trials over " << steps << " steps";
    if (standingForOthers > 0) out << " (" << standingForOthers << " not tried: a trial at an earlier step is theirs)";
    if (notReached > 0) out << " (" << notReached << " ended before their step)";
    if (neverSo > 0) out << " (" << neverSo << " not tried: their call never fails so)";
    if (outsideTheAction > 0) out << " (" << outsideTheAction << " not tried: the action is not meant for their call)";
    if (didNotAct > 0) out << " (" << didNotAct << " trials found nothing to act on)";
    if (laterTried + laterStandingForOthers > 0) {
        out << " (completed at " << laterTried << " later steps, " << laterStandingForOthers
            << " more passed over: a trial at an earlier one is theirs)";
    }
    out << " (" << callsMade << " calls of the seam in all)";
    out << ", " << processorSeconds << " s of processor time\n";
    for (const std::string& e : emptiness()) out << "  EMPTY: " << e << "\n";
    std::vector<std::string> invariants;
    for (const Finding& f : findings) {
        if (std::find(invariants.begin(), invariants.end(), f.invariant) == invariants.end())
            invariants.push_back(f.invariant);
    }
    for (const std::string& invariant : invariants) {
        out << "  BROKEN: " << invariant << "\n";
        // What broke, in the order first met, with the steps and calls it broke at.
        std::vector<std::string> whats;
        std::map<std::string, std::vector<const Finding*>> byWhat;
        for (const Finding& f : findings) {
            if (f.invariant != invariant) continue;
            if (!byWhat.contains(f.what)) whats.push_back(f.what);
            byWhat[f.what].push_back(&f);
        }
        for (const std::string& what : whats) {
            const std::vector<const Finding*>& at = byWhat[what];
            std::vector<int> ks;
            std::map<std::string, int> calls;
            for (const Finding* f : at) {
                ks.push_back(f->k);
                ++calls[f->call.substr(0, f->call.find(' '))];
            }
            out << "    " << what << "\n      " << at.size() << " trials, at k = " << rangesOf(ks) << "; calls:";
            for (const auto& [kind, n] : calls) out << " " << (kind.empty() ? "-" : kind) << " x" << n;
            out << "\n      first: k = " << at.front()->k << ", " << (at.front()->call.empty() ? "-" : at.front()->call)
                << "\n";
        }
    }
    for (const std::string& e : harnessErrors) out << "  HARNESS: " << e << "\n";
    return out.str();
}

}  // namespace sweep
