#include "sweep.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "call_sites.hpp"
#include "later_clock.hpp"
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
// fails the call (0 lets it run).
class StepHook {
public:
    StepHook(const fs::path& book, std::function<int(int, const SystemCall&)> atStep)
        : hook_(0,
                [this, book, atStep = std::move(atStep)](const SystemCall& call) {
                    if (!isStepIn(call, book)) return 0;
                    return atStep(next_++, call);
                },
                true) {}

private:
    int next_ = 0;
    // The store's pauses (for a file to settle, or for another program to finish writing one)
    // pass at once, its clock moved on by them: a sweep of many trials waits for none of them.
    testenv::LaterClock hook_;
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

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    return text;
}

void writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

// What happens in one trial.
struct Sweep::Plan {
    int k = -1;                            // -1: nothing happens
    std::size_t turn = 0;                  // the staged contact acted on where the call at k is about none
    const OthersAction* others = nullptr;  // acts at k
    int error = 0;                         // call k fails with it
    std::optional<int> killAt;             // the run is killed at this step, in a child process
    TheirAct then = nullptr;               // after the kill, before the clean re-run, on the contact acted on
};

// What one trial's run did.
struct Sweep::Trial {
    int k = -1;
    bool reached = false;  // the run came to step k
    std::string call;      // the call at k, and what it acted on
    std::string subject;   // the contact file the other program acted on
    int injectedError = 0;
    RunOutcome::End end = RunOutcome::End::Completed;
    TheirRecord theirs;
    std::vector<std::string> harnessErrors;

    // As lines, for a child process to hand its trial to its parent, and back.
    std::string text() const {
        std::string out = "step\t" + std::string(reached ? "1" : "0") + "\t" + call + "\t" + subject + "\n";
        for (const std::string& e : harnessErrors) out += "harness\t" + e + "\n";
        return out + theirs.text();
    }
    void takeFrom(const std::string& text) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
            if (fields.size() >= 3 && fields[0] == "step") {
                reached = fields[1] == "1";
                call = fields[2];
                subject = fields.size() > 3 ? fields[3] : "";
            }
            if (fields.size() == 2 && fields[0] == "harness") harnessErrors.push_back(fields[1]);
        }
        theirs = TheirRecord::fromText(text);
    }
};

bool Sweep::sameFolderAsTheStepBefore(int k, bool alsoAfter) const {
    if (k == 0) return false;
    const auto state = [&](int i) { return steps_[static_cast<std::size_t>(i)].diskState; };
    if (state(k) != state(k - 1)) return false;
    return !alsoAfter || (k + 1 < static_cast<int>(steps_.size()) && state(k + 1) == state(k));
}

void Sweep::runTrial(const Plan& plan, SweepReport& report) {
    book_.copies->restore();
    book_.clearLog();
    Trial trial;
    trial.k = plan.k;
    OtherProgram other(book_.folder, "their", book_.theirsBefore);
    OtherProgram later(book_.folder, "later");
    if (plan.then) {
        for (const std::string& file : book_.contactFiles) later.backUp(file);
    }
    const auto guarded = [&](const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            trial.harnessErrors.push_back("at step " + std::to_string(plan.k) + ": " + e.what());
        }
    };
    int lastWords[2] = {-1, -1};  // a killed child's account of its trial, for its parent
    const auto atStep = [&](int index, const SystemCall& call) -> int {
        const bool completesNow = plan.others && plan.others->completion == OthersAction::Completion::AtTheNextStep;
        if (completesNow && index == plan.k + 1) guarded([&] { other.completeRewrite(); });
        if (index == plan.k) {
            trial.reached = true;
            trial.call = book_.labels.describe(call);
            if (plan.others) {
                const std::optional<std::string> named = existingContactOf(call, book_.folder);
                trial.subject = named ? *named : book_.contactFiles[plan.turn];
                trial.call += " [acting on " + book_.labels(trial.subject) + "]";
                if (isVisibleFile(book_.folder / trial.subject))
                    guarded([&] { plan.others->act(other, trial.subject); });
            }
            if (plan.error) {
                trial.injectedError = plan.error;
                return plan.error;
            }
        }
        if (plan.killAt && index == *plan.killAt) {
            trial.theirs = other.record();
            writeAll(lastWords[1], trial.text());
            ::kill(::getpid(), SIGKILL);
        }
        return 0;
    };
    if (!plan.killAt) {
        bool completed = false;
        {
            const StepHook hook(book_.folder, atStep);
            completed = book_.run();
        }
        guarded([&] { other.completeRewrite(); });
        trial.end = completed ? RunOutcome::End::Completed : RunOutcome::End::Failed;
        trial.theirs = other.record();
    } else {
        if (::pipe2(lastWords, O_CLOEXEC) != 0) {
            report.harnessErrors.push_back(std::string("pipe: ") + std::strerror(errno));
            return;
        }
        runInChild(lastWords, trial, [&] {
            bool completed = false;
            {
                const StepHook hook(book_.folder, atStep);
                completed = book_.run();
            }
            guarded([&] { other.completeRewrite(); });
            trial.theirs = other.record();
            return completed;
        });
        if (plan.then && trial.end == RunOutcome::End::Killed && !trial.subject.empty() &&
            isVisibleFile(book_.folder / trial.subject)) {
            later.continueFrom(trial.theirs);
            guarded([&] { plan.then(later, trial.subject); });
            trial.theirs = later.record();
        }
    }
    for (const std::string& e : trial.harnessErrors) report.harnessErrors.push_back(e);
    if (!trial.reached && plan.k >= 0) ++report.notReached;
    finish(trial, report);
}

void Sweep::runInChild(int lastWords[2], Trial& trial, const std::function<bool()>& run) {
    const pid_t child = ::fork();
    if (child < 0) {
        trial.harnessErrors.push_back(std::string("fork: ") + std::strerror(errno));
        ::close(lastWords[0]);
        ::close(lastWords[1]);
        return;
    }
    if (child == 0) {
        ::close(lastWords[0]);
        const bool completed = run();
        writeAll(lastWords[1], trial.text());
        ::_exit(completed ? 0 : 1);
    }
    ::close(lastWords[1]);
    const std::string lastWordsText = readAll(lastWords[0]);
    ::close(lastWords[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    trial.takeFrom(lastWordsText);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        trial.end = RunOutcome::End::Killed;
    } else {
        trial.end =
            WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunOutcome::End::Completed : RunOutcome::End::Failed;
    }
}

void Sweep::finish(const Trial& trial, SweepReport& report) {
    TrialResult result;
    result.cards = &book_.cards;
    result.theirs = trial.theirs;
    result.run = {trial.end, book_.logLines()};
    result.injectedError = trial.injectedError;
    const bool cleanCompleted = book_.run();
    std::vector<std::string> cleanLog = book_.logLines();
    cleanLog.erase(cleanLog.begin(),
                   cleanLog.begin() + static_cast<std::ptrdiff_t>(std::min(result.run.log.size(), cleanLog.size())));
    result.cleanRerun = {cleanCompleted ? RunOutcome::End::Completed : RunOutcome::End::Failed, std::move(cleanLog)};
    result.book = BookState::read(book_.folder);
    ++report.trials;
    for (Break& b : checkInvariants(result, book_.labels)) {
        report.findings.push_back({std::move(b.invariant), std::move(b.what), trial.k, trial.call});
    }
}

template <class Plans>
SweepReport Sweep::sweepAll(std::string action, Plans&& plans) {
    SweepReport report{std::move(action), static_cast<int>(steps_.size())};
    const double start = processorSeconds();
    for (const Plan& plan : plans) {
        if (plan.k < 0) {
            ++report.standingForOthers;
            continue;
        }
        runTrial(plan, report);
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
    Trial trial;
    trial.theirs = book_.theirsBefore;
    bool completed = false;
    {
        const StepHook hook(book_.folder, [&](int, const SystemCall& call) {
            steps_.push_back({call.kind, book_.labels.describe(call), existingContactOf(call, book_.folder),
                              folderStateOf(book_.folder)});
            return 0;
        });
        completed = book_.run();
    }
    trial.end = completed ? RunOutcome::End::Completed : RunOutcome::End::Failed;
    finish(trial, report);
    report.steps = static_cast<int>(steps_.size());
    report.processorSeconds = processorSeconds() - start;
    return report;
}

SweepReport Sweep::others(const OthersAction& action) {
    std::vector<Plan> plans;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        // A call about a contact acts on it; any other acts on each staged contact in turn.
        const std::size_t turns = steps_[static_cast<std::size_t>(k)].contact ? 1 : book_.contactFiles.size();
        for (std::size_t turn = 0; turn < turns; ++turn) plans.push_back({k, turn, &action});
    }
    return sweepAll(action.name, plans);
}

SweepReport Sweep::kills() {
    std::vector<Plan> plans;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        plans.push_back(sameFolderAsTheStepBefore(k, false) ? Plan{} : Plan{k, 0, nullptr, 0, k});
    }
    return sweepAll("killed at k", plans);
}

SweepReport Sweep::othersThenKilled(const OthersAction& action, const std::string& thenName, TheirAct then) {
    std::vector<Plan> plans;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        // A call about no contact acts on the first staged one alone: what the kill then leaves is
        // an edit the next run finds, as the sweeps without a kill try for each.
        const Step& step = steps_[static_cast<std::size_t>(k)];
        const bool likeTheStepBefore =
            sameFolderAsTheStepBefore(k, true) && step.contact == steps_[static_cast<std::size_t>(k - 1)].contact;
        plans.push_back(likeTheStepBefore ? Plan{} : Plan{k, 0, &action, 0, k + 1, then});
    }
    return sweepAll(action.name + ", killed at k+1" + (then ? ", then " + thenName : std::string()), plans);
}

SweepReport Sweep::failures(int error) {
    std::vector<Plan> plans;
    int neverSo = 0;
    for (int k = 0; k < static_cast<int>(steps_.size()); ++k) {
        if (canFailWith(steps_[static_cast<std::size_t>(k)].kind, error)) {
            plans.push_back({k, 0, nullptr, error});
        } else {
            ++neverSo;
        }
    }
    SweepReport report = sweepAll(std::string("call k fails with ") + ::strerrorname_np(error), plans);
    report.neverSo = neverSo;
    return report;
}

std::string SweepReport::text() const {
    std::ostringstream out;
    out << action << ": " << trials << " trials over " << steps << " steps";
    if (standingForOthers > 0) out << " (" << standingForOthers << " not tried: a trial at an earlier step is theirs)";
    if (notReached > 0) out << " (" << notReached << " ended before their step)";
    if (neverSo > 0) out << " (" << neverSo << " not tried: their call never fails so)";
    out << ", " << processorSeconds << " s of processor time\n";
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
