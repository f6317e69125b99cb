// transfer_bench [--again] [--rule R] [--filter F] [--folders 0|1] [N ...]
// One whole transfer per N (default: 1000 5000 30000) of a generated company file of N cards,
// each in a fresh private world (temporary registry, program folder, contacts folder and data
// source, as the transfer tests make them): Connect's workspace step, then the run the transfer
// page starts. Prints the wall time of each phase (the read with its table reads and staging
// loop, the export with its set-up and card loop, the settings) in total and per card, the cost
// per card of each tenth of both loops, so a cost that grows with the deck shows, and the
// counters, how they grew tenth by tenth, and whether they add up against the company file.
// Each N runs in a child process of its own, which reports the peak memory of the transfer itself
// (from the end of Connect) and of its whole life.
// With every type, rule "2" and no per-type folders it checks that the book, empty before, holds
// one contact per active card; --again runs a second transfer of the same file into the same
// book, which must leave the same number, and reports its counters, time and peak memory. Each of
// the two transfers then runs in a child of its own (as a second run of the program would), so
// that each peak is its own and the two compare; with --in-process the re-run's peak is taken
// after the first transfer in the same process, whose heap it keeps.
// Sleeps are skipped (a no-op sleep handler) and message boxes answered OK; the clock is real.
// Exit status 1 when a transfer did not complete, its counters do not add up or the book does
// not hold one contact per active card.

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench_process.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "transfer/transfer_run.hpp"
#include "transfer_world.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The moments the page's captions mark, taken as each caption is shown.
class TimingDisplay final : public transfer::TransferDisplay {
public:
    explicit TimingDisplay(int cards) : cards_(cards) {}

    void SetCaption(const std::string& text) override {
        const auto now = Clock::now();
        lastCaption = text;
        if (text == "Opening MYOB Company file") readStart = now;
        else if (text == "Reading Addresses from ") addressRead = now;
        else if (text == "Reading Cards from ") cardRead = now;
        else if (startsWith(text, "Preparing Contact ")) mark(stagingMarks, text, now);
        else if (startsWith(text, "Transfer Complete ") && endsWith(text, " Cards Added.")) readEnd = now;
        else if (text == "Accessing Microsoft Outlook") exportStart = now;
        else if (startsWith(text, "Transferring Contact ")) mark(exportMarks, text, now);
        else if (startsWith(text, "Transfer Complete ") && endsWith(text, " Contacts Added.")) exportEnd = now;
    }
    void SetProgress(float) override {}
    void SetProgressRange(int, int) override {}
    void Repaint() override {}
    void ShowPage() override {}

    Clock::time_point readStart, addressRead, cardRead, readEnd, exportStart, exportEnd;
    // The moment card k (1-based) began, for the first card of each tenth of the deck.
    std::vector<std::pair<int, Clock::time_point>> stagingMarks, exportMarks;
    // The export's counters (transferred, updated, rejected) as each tenth began.
    std::vector<std::array<int, 3>> counterMarks;
    std::string lastCaption;

private:
    // "... K of T." -> K
    void mark(std::vector<std::pair<int, Clock::time_point>>& marks, const std::string& text, Clock::time_point now) {
        const auto of = text.find(" of ");
        const auto blank = text.rfind(' ', of - 1);
        const int k = std::atoi(text.c_str() + blank + 1);
        const int step = cards_ >= 10 ? cards_ / 10 : 1;
        if ((k - 1) % step != 0 || (k - 1) / step >= 10) return;
        marks.emplace_back(k, now);
        if (&marks == &exportMarks)
            counterMarks.push_back({int(globals::CardsTransferred), int(globals::ContactsUpdated), int(globals::CardsRejected)});
    }
    int cards_;
};

struct Options {
    std::string rule = "2";
    std::string filter = "15";
    std::string folders = "0";
    std::vector<int> sizes;
    bool inProcess = false;  // --in-process: no child per size
    bool again = false;      // --again: a second transfer of the same file into the same book
};

void printLoop(const char* name, const std::vector<std::pair<int, Clock::time_point>>& marks, Clock::time_point end, int cards) {
    std::printf("  %s, ms per card by tenth of the deck:", name);
    for (size_t i = 0; i < marks.size(); ++i) {
        const int from = marks[i].first;
        const int to = i + 1 < marks.size() ? marks[i + 1].first : cards + 1;
        const auto until = i + 1 < marks.size() ? marks[i + 1].second : end;
        if (to > from) std::printf(" %.2f", 1000 * seconds(until - marks[i].second) / (to - from));
    }
    std::printf("\n");
}

// The counters at the end of each tenth of the export, as "transferred/updated/rejected".
void printCounterGrowth(const std::vector<std::array<int, 3>>& marks) {
    std::printf("  counters (transferred/updated/rejected) at the end of each tenth:");
    for (size_t i = 1; i <= marks.size(); ++i) {
        const std::array<int, 3> c = i < marks.size()
                                         ? marks[i]
                                         : std::array<int, 3>{int(globals::CardsTransferred), int(globals::ContactsUpdated),
                                                              int(globals::CardsRejected)};
        std::printf(" %d/%d/%d", c[0], c[1], c[2]);
    }
    std::printf("\n");
}

// Whether the counters add up against the company file: the total is the deck; with every type
// selected and rule "2" every active card is saved (new or replaced) and the rejected cards are
// the inactive ones among the duplicates; under any rule nothing is counted twice.
bool countersAddUp(int cards, int activeCards, const Options& options) {
    const int total = globals::CardsTotal, transferred = globals::CardsTransferred;
    const int updated = globals::ContactsUpdated, rejected = globals::CardsRejected;
    bool ok = total == cards && transferred + rejected <= total && updated <= total;
    if (options.filter == "15" && options.rule == "2")
        ok = ok && transferred == activeCards && rejected <= updated && rejected <= cards - activeCards;
    std::printf("  counters: total %d, transferred %d, updated %d, rejected %d; %d active cards in the file: %s\n", total,
                transferred, updated, rejected, activeCards, ok ? "they add up" : "THEY DO NOT ADD UP");
    return ok;
}

// Whether the book holds one contact per active card, as it must after a transfer of every
// card type without per-type folders into an empty book (and after any number of transfers of
// the same file under rule "2"); other choices are only reported.
bool oneContactPerCard(const transfertest::TransferWorld& world, int activeCards, const Options& options) {
    int contacts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(world.contactsDir))
        if (entry.is_regular_file() && entry.path().extension() == ".vcf") ++contacts;
    const bool checked = options.filter == "15" && options.rule == "2" && options.folders == "0";
    const bool ok = !checked || contacts == activeCards;
    std::printf("  contacts in the book: %d for %d active cards%s\n", contacts, activeCards,
                !checked ? "" : ok ? ": one each" : ": NOT ONE EACH");
    return ok;
}

void line(const char* phase, Clock::duration d, int cards) {
    std::printf("  %-28s %10.3f s %10.3f ms/card\n", phase, seconds(d), cards ? 1000 * seconds(d) / cards : 0.0);
}

// One transfer of the world's company file shown on `display`: its span, its processor time, and
// whether the peak memory was reset at its start (peakResidentKiB then tells its own).
struct TimedRun {
    Clock::time_point start, end;
    double cpu = 0;
    bool peakReset = false;
};
TimedRun runTimed(transfertest::TransferWorld& world, TimingDisplay& display) {
    TimedRun run;
    run.peakReset = benchprocess::resetPeakResident();
    bool cancelled = false;
    transfer::TransferSession session{cancelled, display};
    const double cpuStart = benchprocess::processorSeconds();
    run.start = Clock::now();
    transfer::RunTransfer(session, world.companyFile);
    run.end = Clock::now();
    run.cpu = benchprocess::processorSeconds() - cpuStart;
    return run;
}

// The first transfer into the world's empty book, with its full report.
bool firstTransfer(transfertest::TransferWorld& world, int cards, const Options& options, Clock::duration generation) {
    const auto generated = Clock::now();
    world.connect(options.filter, options.rule, options.folders);
    const auto connected = Clock::now();

    TimingDisplay display(cards);
    const TimedRun run = runTimed(world, display);
    const auto runStart = run.start, runEnd = run.end;
    const double cpu = run.cpu;
    const bool peakReset = run.peakReset;

    line("generate company file", generation, cards);
    line("connect (new workspace)", connected - generated, cards);
    const bool readDone = display.readEnd != Clock::time_point{};
    const bool exportDone = display.exportEnd != Clock::time_point{};
    if (readDone) {
        line("read/stage", display.readEnd - display.readStart, cards);
        line("  table reads", display.stagingMarks.empty() ? display.readEnd - display.addressRead
                                                          : display.stagingMarks.front().second - display.addressRead,
             cards);
        if (!display.stagingMarks.empty()) line("  staging loop", display.readEnd - display.stagingMarks.front().second, cards);
    }
    if (exportDone) {
        line("export", display.exportEnd - display.exportStart, cards);
        if (!display.exportMarks.empty()) {
            line("  set-up (Outlook, folders)", display.exportMarks.front().second - display.exportStart, cards);
            line("  card loop", display.exportEnd - display.exportMarks.front().second, cards);
        }
        line("settings", runEnd - display.exportEnd, cards);
    }
    line("whole transfer", runEnd - runStart, cards);
    std::printf("  %-28s %10.3f s %10.3f ms/card\n", "processor time (user+system)", cpu, cards ? 1000 * cpu / cards : 0.0);
    if (readDone) printLoop("staging", display.stagingMarks, display.readEnd, cards);
    if (exportDone) printLoop("export", display.exportMarks, display.exportEnd, cards);
    if (exportDone) printCounterGrowth(display.counterMarks);
    const int activeCards = world.sourceCount("SELECT COUNT(*) FROM Cards WHERE IsInactive <> 'Y'");
    const bool addUp = countersAddUp(cards, activeCards, options);
    const bool oneEach = oneContactPerCard(world, activeCards, options);
    bool ok = globals::TransferCompleted && addUp && oneEach;
    benchprocess::printPeak(peakReset ? "of the transfer" : "of the process", benchprocess::peakResidentKiB(), cards);
    if (!globals::TransferCompleted) std::printf("  TRANSFER FAILED; last caption: %s\n", display.lastCaption.c_str());
    std::fflush(stdout);
    return ok;
}

// A second transfer of the same file into the book the first one filled.
bool transferAgain(transfertest::TransferWorld& world, int cards, const Options& options) {
    std::printf("  again, into the same book:\n");
    world.connect(options.filter, options.rule, options.folders);
    TimingDisplay display(cards);
    const TimedRun run = runTimed(world, display);
    line("whole transfer", run.end - run.start, cards);
    const double cpu = run.cpu;
    const bool peakReset = run.peakReset;
    std::printf("  %-28s %10.3f s %10.3f ms/card\n", "processor time (user+system)", cpu, cards ? 1000 * cpu / cards : 0.0);
    const int activeCards = world.sourceCount("SELECT COUNT(*) FROM Cards WHERE IsInactive <> 'Y'");
    const bool addUp = countersAddUp(cards, activeCards, options);
    const bool oneEach = oneContactPerCard(world, activeCards, options);
    benchprocess::printPeak(peakReset ? "of the re-run" : "of the process", benchprocess::peakResidentKiB(), cards);
    if (!globals::TransferCompleted) std::printf("  TRANSFER FAILED; last caption: %s\n", display.lastCaption.c_str());
    std::fflush(stdout);
    return globals::TransferCompleted && addUp && oneEach;
}

bool benchOne(int cards, const Options& options) {
    transfertest::TransferWorld::prepareOdbc();
    transfertest::TransferWorld world;
    const auto t0 = Clock::now();
    world.makeCompanyFile(cards);
    const Clock::duration generation = Clock::now() - t0;
    const auto first = [&] { return firstTransfer(world, cards, options, generation); };
    if (!options.again) return first();
    const auto again = [&] { return transferAgain(world, cards, options); };
    if (options.inProcess) return first() && again();
    return benchprocess::runInChild(first).ok && benchprocess::runInChild(again).ok;
}

int usage() {
    std::fprintf(stderr,
                 "usage: transfer_bench [--in-process] [--again] [--rule 0|1|2] [--filter MASK] [--folders 0|1] [N ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--in-process") {
            options.inProcess = true;
        } else if (arg == "--again") {
            options.again = true;
        } else if ((arg == "--rule" || arg == "--filter" || arg == "--folders") && i + 1 < argc) {
            (arg == "--rule" ? options.rule : arg == "--filter" ? options.filter : options.folders) = argv[++i];
        } else if (const int n = std::atoi(argv[i]); n > 0) {
            options.sizes.push_back(n);
        } else {
            return usage();
        }
    }
    if (options.sizes.empty()) options.sizes = {1000, 5000, 30000};

    seam::setSleepHandler([](std::uint32_t) {});
    seam::setMessageBoxHandler([](const seam::MessageBoxRequest& r) {
        std::fprintf(stderr, "message box: %s\n", r.prompt.c_str());
        return int(seam::vbOK);
    });
    bool ok = true;
    for (const int cards : options.sizes) {
        std::printf("N = %d\n", cards);
        // In process for tools that follow one process only (heap profilers); then the peak of
        // the whole run is the process's.
        const auto outcome = options.inProcess
                                 ? benchprocess::ChildOutcome{benchOne(cards, options), benchprocess::peakResidentKiB()}
                                 : benchprocess::runInChild([&] { return benchOne(cards, options); });
        benchprocess::printPeak("of the whole run (generation and workspace included)", outcome.peakKiB, cards);
        if (!outcome.ok) std::printf("  RUN FAILED\n");
        std::printf("\n");
        std::fflush(stdout);
        ok = outcome.ok && ok;
    }
    return ok ? 0 : 1;
}
