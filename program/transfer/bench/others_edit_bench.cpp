// others_edit_bench [SCENARIO] [--unchanged] [--rate N] [--pause-ms M] [--in-flight K] [--alone-too] [N]
// (default: edit, 10000 cards)
// A re-run of a transfer into an address book another program writes meanwhile, as a sync tool
// or a phone does. A first transfer of a generated company file of N cards fills the book; the
// company file's notes change (unless --unchanged), so that the re-run replaces every contact.
// Then, by SCENARIO:
//   edit       a second process adds a NICKNAME line to random contacts, each written to a
//              temporary and renamed over the contact, without pause (or N a second: --rate)
//   rename     a second process renames random contacts (x.vcf to renamed-x.vcf), as some sync
//              tools do
//   in-place   a second process rewrites random contacts in place, as editors that save into the
//              file itself do: truncated, then (after --pause-ms, default 0) written whole with a
//              NICKNAME line added; --in-flight K contacts at a time (default 1)
//   calls      no other program: an unchanged re-run, its system calls on contact files counted
//              (how many per contact, and whether any contact file is read twice)
//   kill       their edit comes in the instant before a swap, and the transfer is killed right
//              after that swap; the next transfer runs, is killed likewise, and so on, twenty
//              times, then one runs to its end
//   swap-back  their edit comes in the instant before a swap, and the swap back fails; the
//              transfer fails, and the next one runs, twenty times, then one runs to its end
//   third      their edit comes in the instant before a swap, and a third program's in the
//              instant before the swap back, at random swaps of one run
//   held-open  in the instant before the 1st, 2nd, 4th, 8th ... swap a second process opens the
//              contact for writing (without truncating it) and writes its edit through that
//              descriptor 1 ms to 2 s later, after the swap; then a transfer runs to its end
//   held-open-kill  the same at the first swap, the transfer killed right after it, and the
//              next started at once, the writer writing 1.5 s after it began; ten times, then one
//              transfer runs to its end
//   comes-back a second process empties random contacts (truncated and closed), and writes each
//              whole again, with its edit, 2.5 to 5.4 s later; then a transfer runs to its end
//   move       another program moves a contact (x.vcf to moved-x.vcf, as a sync tool or a file
//              manager does) in the instant before its save is put in place: the exchange of names,
//              or, where the file system has none, the rename over the contact; at the 1st, the
//              100th and every 250th of them
//   move-kill  the same at a random one of the first 40 puts of a transfer, which is killed at
//              its next call; twenty times, then one transfer runs to its end
// The instants are found at the files layer's system calls (the tests' seam), as no editor
// running on its own would hit them. Afterwards every edit is looked for: in its contact, or,
// for an edit a newer one superseded, in a file the transfer set aside and named in its log.
// Prints the edits made and lost, twins (a UID in two files), cards with a second contact (their
// key in two files) and the re-run's time; with
// --alone-too the same re-run without the other program first, in a world of its own, and the
// ratio of the two times. Exit status 1 when an edit was lost, a contact has a twin, a card has a
// second contact, the last re-run failed or the book does not hold one contact per active card.
//
// TMPDIR chooses the file system the worlds are made on (scripts/bench-whole-seconds puts them
// on one that stamps whole seconds); TESSALINE_TEST_FS_PROFILE (fuse, nfs3, nfs4, smb) answers the
// files layer's calls as that file system's Linux client does (tests/support/file_system_profile.hpp).

#include <fcntl.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_system_profile.hpp"
#include "files/system_calls.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"
#include "transfer/transfer_run.hpp"
#include "transfer_world.hpp"

namespace fs = std::filesystem;

namespace {

using testenv::SystemCall;

class QuietDisplay final : public transfer::TransferDisplay {
public:
    void SetCaption(const std::string& text) override { last = text; }
    void SetProgress(float) override {}
    void SetProgressRange(int, int) override {}
    void Repaint() override {}
    void ShowPage() override {}
    std::string last;
};

// Every regular file of `dir` (hidden ones with `hidden`) whose name ends in ".vcf" or that a
// transfer set aside (a temporary's name).
std::vector<fs::path> filesOf(const fs::path& dir, bool hidden) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (!e.is_regular_file() || (name.front() == '.') != hidden) continue;
        const bool keptByTheStore = name.find(".vcf.tmp-") != std::string::npos || name.find(".vcf.kept-") != std::string::npos;
        if (hidden ? keptByTheStore : e.path().extension() == ".vcf") out.push_back(e.path());
    }
    return out;
}

// The value of the card's line that begins with `name` (a CR LF before it), or "".
std::string lineValue(const std::string& card, const std::string& name) {
    const std::size_t at = card.find("\r\n" + name);
    if (at == std::string::npos) return {};
    const std::size_t from = at + 2 + name.size();
    return card.substr(from, card.find("\r\n", from) - from);
}
std::string uidOf(const std::string& card) { return lineValue(card, "UID:"); }
// The card's key in the company file, as the transfer writes it: what makes two contacts one card's.
std::string cardKeyOf(const std::string& card) { return lineValue(card, "X-TESSALINE-USER3:"); }

// Another program's edit of `file`: NICKNAME `token` added, written beside it and renamed over it.
// False when the file is gone or no card.
bool addNickname(const fs::path& file, const std::string& token) {
    std::string card = testenv::fileText(file);
    const std::size_t end = card.rfind("END:VCARD");
    if (end == std::string::npos) return false;
    card.insert(end, "NICKNAME:" + token + "\r\n");
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".phone");
    std::ofstream(temporary, std::ios::binary) << card;
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
}

// The edits made, each with the file it was made in; appended to a file, so that what a killed
// process recorded stays.
class EditRecord {
public:
    explicit EditRecord(fs::path file) : file_(std::move(file)) {}
    void add(const fs::path& contact, const std::string& token) {
        std::ofstream(file_, std::ios::app) << contact.string() << '\t' << token << '\n';
    }
    std::vector<std::pair<fs::path, std::string>> read() const {
        std::vector<std::pair<fs::path, std::string>> out;
        std::ifstream in(file_);
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
        return out;
    }

private:
    fs::path file_;
};

// What the book holds afterwards.
struct Outcome {
    long made = 0;
    long setAside = 0;       // not at their contact, but in a file set aside that the log names
    long hidden = 0;          // only in a hidden file the log does not name
    long lost = 0;            // nowhere
    long twins = 0;           // UIDs in more than one contact file
    long secondContacts = 0;  // keys in more than one contact file, beyond those the first transfer gave two

    std::size_t contacts = 0;
};

// The card keys (User3) held by more than one contact file: a company file may give two cards
// one key, so what counts is how many more a re-run leaves than the first transfer did.
long sharedCardKeys(const fs::path& book) {
    std::map<std::string, int> cardKeys;
    for (const fs::path& file : filesOf(book, false)) {
        if (const std::string key = cardKeyOf(testenv::fileText(file)); !key.empty()) ++cardKeys[key];
    }
    long shared = 0;
    for (const auto& [key, files] : cardKeys) shared += files > 1 ? 1 : 0;
    return shared;
}

// Where every edit of the other program is now: in its contact, or in a file set aside (a newer
// version took the name while a save was under way) and named in the transfers' log `log`.
Outcome judge(const fs::path& book, const EditRecord& record, const std::string& log, long sharedAtStart) {
    Outcome out;
    std::map<std::string, int> uids;
    for (const fs::path& file : filesOf(book, false)) {
        ++uids[uidOf(testenv::fileText(file))];
        ++out.contacts;
    }
    out.secondContacts = sharedCardKeys(book) - sharedAtStart;
    std::vector<std::pair<fs::path, std::string>> setAside;
    for (const fs::path& file : filesOf(book, true)) setAside.emplace_back(file, testenv::fileText(file));
    for (const auto& [uid, files] : uids) out.twins += files > 1 ? 1 : 0;
    for (const auto& [file, token] : record.read()) {
        ++out.made;
        const std::string line = "NICKNAME:" + token + "\r\n";
        if (testenv::fileText(file).find(line) != std::string::npos) continue;
        bool found = false, named = false;
        for (const auto& [aside, text] : setAside) {
            if (text.find(line) == std::string::npos) continue;
            found = true;
            named = named || log.find(aside.string()) != std::string::npos;
        }
        if (named) {
            ++out.setAside;
            for (const auto& [aside, text] : setAside) {
                const std::size_t at = text.find(line) == std::string::npos ? std::string::npos : log.find(aside.string());
                if (at == std::string::npos) continue;
                const std::size_t from = log.rfind('\n', at) + 1;
                std::printf("  set aside: %s\n", log.substr(from, log.find('\n', at) - from).c_str());
            }
        } else if (found) {
            ++out.hidden;
            for (const auto& [aside, text] : setAside) {
                if (text.find(line) != std::string::npos) std::printf("  hidden, named nowhere: %s\n", aside.c_str());
            }
        } else {
            ++out.lost;
        }
    }
    return out;
}

// Another program's edits of `files` in place, as an editor that saves into the file itself:
// each card read with NICKNAME `token`-<i> added, every file truncated, then, `pause` later, every
// one written whole. Records the edits it made.
void addNicknamesInPlace(const std::vector<fs::path>& files, const std::string& token, std::chrono::microseconds pause,
                         EditRecord& record) {
    struct Edit {
        fs::path file;
        std::string card;
        std::string token;
        int fd;
    };
    std::vector<Edit> edits;
    for (const fs::path& file : files) {
        std::string card = testenv::fileText(file);
        const std::size_t end = card.rfind("END:VCARD");
        if (end == std::string::npos) continue;
        const std::string mine = token + "-" + std::to_string(edits.size());
        card.insert(end, "NICKNAME:" + mine + "\r\n");
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) edits.push_back({file, std::move(card), mine, fd});
    }
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    for (const Edit& e : edits) {
        if (::write(e.fd, e.card.data(), e.card.size()) == static_cast<ssize_t>(e.card.size())) record.add(e.file, e.token);
        ::close(e.fd);
    }
}

// Another program's edit that empties `file` (truncated and closed), and `pause` later writes it
// whole with NICKNAME `token` added, as a writer does that is silent between the two. Records the
// edit it made.
void emptyThenComeBack(const fs::path& file, const std::string& token, std::chrono::microseconds pause, EditRecord& record) {
    std::string card = testenv::fileText(file);
    const std::size_t end = card.rfind("END:VCARD");
    if (end == std::string::npos) return;
    card.insert(end, "NICKNAME:" + token + "\r\n");
    const int emptied = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (emptied < 0) return;
    ::close(emptied);
    std::this_thread::sleep_for(pause);
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, card.data(), card.size()) == static_cast<ssize_t>(card.size())) record.add(file, token);
    ::close(fd);
}

enum class Editing { Rename, RenameOver, InPlace, ComesBack };

// Set by SIGTERM: the other program stops once its edit under way is done, as a program that is
// asked to end does (a kill between truncating a file and writing it would leave it empty).
volatile std::sig_atomic_t stopAsked = 0;

// The other program of the edit, rename and in-place scenarios: a process of its own, until
// stopped. Renames are counted, a character each, in `renames`.
[[noreturn]] void editUntilStopped(const fs::path& book, EditRecord record, int rate, Editing how,
                                   std::chrono::microseconds inPlacePause, std::size_t inFlight, const fs::path& renames) {
    std::mt19937 random(12345);
    const auto pause = rate > 0 ? std::chrono::microseconds(1'000'000 / rate) : std::chrono::microseconds(0);
    const std::vector<fs::path> files = filesOf(book, false);  // the contacts of the first transfer
    if (files.empty()) ::_exit(0);
    struct sigaction onTerm {};
    onTerm.sa_handler = [](int) { stopAsked = 1; };
    ::sigaction(SIGTERM, &onTerm, nullptr);
    for (long n = 0; !stopAsked; ++n) {
        if (rate > 0) std::this_thread::sleep_for(pause);
        const fs::path& file = files[random() % files.size()];
        if (how == Editing::Rename) {
            std::error_code ec;
            fs::rename(file, file.parent_path() / ("renamed-" + file.filename().string()), ec);
            if (!ec) std::ofstream(renames, std::ios::app) << '.';
            continue;
        }
        const std::string token = "edit" + std::to_string(n);
        if (how == Editing::ComesBack) {
            emptyThenComeBack(file, token, std::chrono::microseconds(2'500'000 + random() % 2'900'000), record);
        } else if (how == Editing::InPlace) {
            std::vector<fs::path> batch{file};
            while (batch.size() < std::min(inFlight, files.size())) {
                const fs::path& another = files[random() % files.size()];
                if (std::find(batch.begin(), batch.end(), another) == batch.end()) batch.push_back(another);
            }
            addNicknamesInPlace(batch, token, inPlacePause, record);
        } else if (addNickname(file, token)) {
            record.add(file, token);
        }
    }
    ::_exit(0);
}

class Bench {
public:
    Bench(int cards, bool changed) : cards_(cards), changed_(changed) {}

    // A first transfer, and the company file changed for the re-run.
    void prepare() {
        world_.makeCompanyFile(cards_);
        if (!transfer()) throw std::runtime_error("the first transfer failed: " + display_.last);
        sharedAtStart_ = sharedCardKeys(book());
        if (changed_) world_.sourceSql("UPDATE Cards SET Notes = 'Changed since the last transfer'");
    }
    // One transfer, as Connect then the transfer page run it; true when it completed.
    bool transfer() {
        world_.connect("15", "2", "0");
        globals::TransferCompleted = false;
        bool cancelled = false;
        transfer::TransferSession session{cancelled, display_};
        transfer::RunTransfer(session, world_.companyFile);
        return globals::TransferCompleted;
    }
    double timedTransfer(bool& completed) {
        const auto start = std::chrono::steady_clock::now();
        completed = transfer();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // New notes for every card, so that the next transfer replaces every contact.
    void changeNotes(int round) { world_.sourceSql("UPDATE Cards SET Notes = 'Round " + std::to_string(round) + "'"); }
    const fs::path& book() const { return world_.contactsDir; }
    EditRecord record() const { return EditRecord(world_.dir / "edits.txt"); }
    int activeCards() const { return world_.sourceCount("SELECT COUNT(*) FROM Cards WHERE IsInactive <> 'Y'"); }
    const std::string& lastCaption() const { return display_.last; }
    long sharedAtStart() const { return sharedAtStart_; }
    // The transfers' log, where a file set aside is named.
    std::string log() const { return testenv::fileText(world_.dir / "program" / "Tessaline.LOG"); }

private:
    int cards_;
    bool changed_;
    long sharedAtStart_ = 0;
    transfertest::TransferWorld world_;
    QuietDisplay display_;
};

// The contact a swap is about to put a save in place of: the target of a RENAME_EXCHANGE.
fs::path swapTarget(const fs::path& book, const SystemCall& call) { return book / call.to; }

int report(const char* scenario, Bench& bench, const Outcome& o, bool completed, double seconds) {
    std::printf("%s: re-run of the book in %.1f s: %s; %zu contacts for %d active cards\n", scenario, seconds,
                completed ? "complete" : ("FAILED: " + bench.lastCaption()).c_str(), o.contacts, bench.activeCards());
    std::printf("%s: edits by other programs: %ld made, %ld set aside and named, %ld hidden, %ld lost; UIDs in two files: %ld; "
                "cards with a second contact: %ld\n",
                scenario, o.made, o.setAside, o.hidden, o.lost, o.twins, o.secondContacts);
    const bool good = completed && o.lost == 0 && o.hidden == 0 && o.twins == 0 && o.secondContacts == 0 &&
                      o.contacts == static_cast<std::size_t>(bench.activeCards());
    return good ? 0 : 1;
}

int runAlongside(const char* scenario, Bench& bench, int rate, Editing how, std::chrono::microseconds pause, std::size_t inFlight,
                 double& seconds) {
    std::fflush(stdout);
    const pid_t editor = ::fork();
    if (editor < 0) return 1;
    const fs::path renames = bench.book().parent_path() / "renames.txt";
    const bool rename = how == Editing::Rename;
    if (editor == 0) editUntilStopped(bench.book(), bench.record(), rate, how, pause, inFlight, renames);
    bool completed = false;
    seconds = bench.timedTransfer(completed);
    ::kill(editor, SIGTERM);
    ::waitpid(editor, nullptr, 0);
    if (rename) std::printf("%s: contacts renamed by the other program: %zu\n", scenario, testenv::fileText(renames).size());
    return report(scenario, bench, judge(bench.book(), bench.record(), bench.log(), bench.sharedAtStart()), completed, seconds);
}

// Transfers, each of new notes for every card and interrupted at one swap by `interrupt` (a hook
// for that transfer), `rounds` times; then one that runs to its end.
int runInterrupted(const char* scenario, Bench& bench, int rounds, bool killed,
                   const std::function<testenv::SystemCallHook(EditRecord&, std::mt19937&)>& interrupt,
                   const std::function<void()>& beforeTheLast = {}) {
    std::mt19937 random(4242);
    EditRecord record = bench.record();
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        bench.changeNotes(round);
        testenv::SystemCallHook hook = interrupt(record, random);
        if (!killed) {
            const testenv::ScopedSystemCallHook scoped(hook);
            bench.transfer();
            continue;
        }
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            const testenv::ScopedSystemCallHook scoped(hook);
            bench.transfer();
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
    }
    if (beforeTheLast) beforeTheLast();
    const bool completed = bench.transfer();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report(scenario, bench, judge(bench.book(), record, bench.log(), bench.sharedAtStart()), completed, seconds);
}

// Their edit in the instant before the `at`th swap of a transfer; `then` acts at the calls after it.
testenv::SystemCallHook editBeforeSwap(const fs::path& book, EditRecord& record, int at,
                                       std::function<int(const SystemCall&, int swapsAfter)> then) {
    auto swaps = std::make_shared<int>(0);
    auto token = std::make_shared<long>(0);
    return [=, &record](const SystemCall& call) mutable {
        if (*swaps >= at && *swaps > 0) {
            const int answer = then(call, *swaps - at);
            if (call.kind == SystemCall::RenameExchange) ++*swaps;
            return answer;
        }
        if (call.kind == SystemCall::RenameExchange && ++*swaps == at) {
            const std::string edit = "before-swap-" + std::to_string(::getpid()) + "-" + std::to_string(++*token);
            if (addNickname(swapTarget(book, call), edit)) record.add(swapTarget(book, call), edit);
        }
        return 0;
    };
}

// In the instant before the swaps `at` says (by their number from 1), another process opens the
// contact being replaced for writing, without truncating it, and `pause` later writes the card as
// it read it, with its edit, through that descriptor: after the swap, into whichever file the
// contact was then. Each writer notes a character in `started` as it begins and records its edit
// once written (a writer outlives a transfer killed meanwhile).
testenv::SystemCallHook holdOpenAcrossSwaps(const fs::path& book, EditRecord& record, const fs::path& started,
                                            std::function<bool(int swap)> at, std::function<std::chrono::microseconds()> pause) {
    auto swaps = std::make_shared<int>(0);
    return [=, &record](const SystemCall& call) {
        if (call.kind != SystemCall::RenameExchange || !at(++*swaps)) return 0;
        const fs::path target = swapTarget(book, call);
        std::string card = testenv::fileText(target);
        const std::size_t end = card.rfind("END:VCARD");
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (end == std::string::npos || fd < 0) return 0;
        const std::string token = "held-open-" + std::to_string(::getpid()) + "-" + std::to_string(*swaps);
        card.insert(end, "NICKNAME:" + token + "\r\n");
        const auto wait = pause();
        std::ofstream(started, std::ios::app) << '.';
        std::fflush(stdout);
        if (::fork() == 0) {
            std::this_thread::sleep_for(wait);
            if (::pwrite(fd, card.data(), card.size(), 0) == static_cast<ssize_t>(card.size())) record.add(target, token);
            ::_exit(0);
        }
        ::close(fd);
        return 0;
    };
}

// Until every writer that began (a character each in `started`) has recorded its edit.
void waitForWriters(const fs::path& started, const EditRecord& record) {
    while (record.read().size() < testenv::fileText(started).size()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Whether saves are put in place by a rename over the contact here: on the profile's file system,
// else on the one `dir` is on (FUSE, NFS or SMB), as their Linux clients refuse every flag of a rename.
bool renamesOver(const fs::path& dir) {
    if (!testenv::cannot(testenv::Ability::ExchangeNames).empty()) return true;
    struct statfs st {};
    const long kinds[] = {0x65735546, 0x6969, 0xFF534D42, 0xFE534D42, 0x517B};
    return ::statfs(dir.c_str(), &st) == 0 && std::find(std::begin(kinds), std::end(kinds), static_cast<long>(st.f_type)) != std::end(kinds);
}

// Contacts moved in the instant before the 1st, the 100th and every 250th put of a save in place.
int moveBeforePut(Bench& bench) {
    const fs::path book = bench.book();
    const auto put = renamesOver(book) ? SystemCall::Rename : SystemCall::RenameExchange;
    int puts = 0;
    long moved = 0;
    bool completed = false;
    double seconds = 0;
    {
        const testenv::ScopedSystemCallHook hook([&](const SystemCall& call) {
            if (call.kind != put || call.name[0] != '.' || call.to[0] == '.') return 0;
            if (++puts != 1 && puts != 100 && puts % 250 != 0) return 0;
            std::error_code ec;
            fs::rename(book / call.to, book / ("moved-" + std::string(call.to)), ec);
            moved += ec ? 0 : 1;
            return 0;
        });
        seconds = bench.timedTransfer(completed);
    }
    std::printf("move: contacts moved in the instant before their save was put in place: %ld of %d puts\n", moved, puts);
    return report("move", bench, judge(book, bench.record(), bench.log(), bench.sharedAtStart()), completed, seconds);
}

bool isContactFile(const char* name) {
    const std::string_view n(name);
    return !n.empty() && n.front() != '.' && n.ends_with(".vcf");
}

// The files layer's system calls, counted: all of them, and those on contact files (by name, or
// on a descriptor of one).
class CallCounter final : public files::SystemCalls {
public:
    CallCounter() : previous_(files::installSystemCalls(this)) {}
    ~CallCounter() override { files::installSystemCalls(previous_); }

    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::openat(dirFd, name, flags, mode);
        count(isContactFile(name));
        if (isContactFile(name)) {
            ++opened[name];
            if (fd >= 0) contactFds_.insert(fd);
        }
        return fd;
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        count(contactFds_.contains(fd));
        return SystemCalls::read(fd, buffer, size);
    }
    int fstat(int fd, struct stat* st) override {
        count(contactFds_.contains(fd));
        return SystemCalls::fstat(fd, st);
    }
    int close(int fd) override {
        count(contactFds_.erase(fd) > 0);
        return SystemCalls::close(fd);
    }
    int fstatat(int dirFd, const char* name, struct stat* st, int flags) override {
        count(isContactFile(name));
        return SystemCalls::fstatat(dirFd, name, st, flags);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override { return count(false), SystemCalls::write(fd, data, size); }
    int fchmod(int fd, mode_t mode) override { return count(false), SystemCalls::fchmod(fd, mode); }
    int fsync(int fd) override { return count(false), SystemCalls::fsync(fd); }
    int syncfs(int fd) override { return count(false), SystemCalls::syncfs(fd); }
    int renameat(int a, const char* from, int b, const char* to) override {
        return count(isContactFile(to)), SystemCalls::renameat(a, from, b, to);
    }
    int renameat2(int a, const char* from, int b, const char* to, unsigned flags) override {
        return count(isContactFile(to)), SystemCalls::renameat2(a, from, b, to, flags);
    }
    int linkat(int a, const char* from, int b, const char* to, int flags) override {
        return count(false), SystemCalls::linkat(a, from, b, to, flags);
    }
    int unlinkat(int dirFd, const char* name, int flags) override { return count(isContactFile(name)), SystemCalls::unlinkat(dirFd, name, flags); }
    int mkdirat(int dirFd, const char* name, mode_t mode) override { return count(false), SystemCalls::mkdirat(dirFd, name, mode); }
    int flock(int fd, int operation) override { return count(false), SystemCalls::flock(fd, operation); }
    int fcntl(int fd, int command, int argument) override { return count(false), SystemCalls::fcntl(fd, command, argument); }
    ssize_t getdents64(int fd, void* buffer, std::size_t size) override { return count(false), SystemCalls::getdents64(fd, buffer, size); }
    int faccessat(int dirFd, const char* name, int mode, int flags) override {
        return count(false), SystemCalls::faccessat(dirFd, name, mode, flags);
    }
    ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override {
        return count(false), SystemCalls::getrandom(buffer, size, flags);
    }
    int nanosleep(const struct timespec* duration, struct timespec* rest) override {
        return count(false), SystemCalls::nanosleep(duration, rest);
    }

    long all = 0;
    long onContacts = 0;
    std::map<std::string, int> opened;  // contact file -> times opened

private:
    void count(bool onAContact) {
        ++all;
        if (onAContact) ++onContacts;
    }
    files::SystemCalls* previous_;
    std::set<int> contactFds_;
};

// An unchanged re-run, its system calls counted.
int countCalls(Bench& bench) {
    bool completed = false;
    double seconds = 0;
    CallCounter calls;
    seconds = bench.timedTransfer(completed);
    const double contacts = static_cast<double>(calls.opened.size());
    int readTwice = 0;
    for (const auto& [file, n] : calls.opened) readTwice += n > 1 ? 1 : 0;
    std::printf("calls: unchanged re-run in %.1f s: %s; %zu contact files opened, %d of them more than once\n", seconds,
                completed ? "complete" : ("FAILED: " + bench.lastCaption()).c_str(), calls.opened.size(), readTwice);
    std::printf("calls: system calls on contact files: %.1f per contact; of the files layer in all: %.1f per contact\n",
                static_cast<double>(calls.onContacts) / contacts, static_cast<double>(calls.all) / contacts);
    return completed && readTwice == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int cards = 10000;
    bool changed = true;
    bool aloneToo = false;
    int rate = 0;
    int pauseMs = 0;
    int inFlight = 1;
    std::string scenario = "edit";
    const std::set<std::string> scenarios = {"edit",      "rename", "in-place",  "calls",
                                             "kill",      "swap-back", "third", "held-open", "held-open-kill", "comes-back",
                                             "move",      "move-kill"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--unchanged") {
            changed = false;
        } else if (arg == "--alone-too") {
            aloneToo = true;
        } else if (arg == "--rate" && i + 1 < argc) {
            rate = std::atoi(argv[++i]);
        } else if (arg == "--pause-ms" && i + 1 < argc) {
            pauseMs = std::atoi(argv[++i]);
        } else if (arg == "--in-flight" && i + 1 < argc) {
            inFlight = std::max(1, std::atoi(argv[++i]));
        } else if (scenarios.contains(arg)) {
            scenario = arg;
        } else if (const int n = std::atoi(argv[i]); n > 0) {
            cards = n;
        } else {
            std::fprintf(stderr,
                         "usage: others_edit_bench [edit|rename|in-place|calls|kill|swap-back|third|held-open|held-open-kill|comes-back|move|move-kill] "
                         "[--unchanged] "
                         "[--rate N] "
                         "[--pause-ms M] [--in-flight K] [--alone-too] [N]\n");
            return 2;
        }
    }
    seam::setSleepHandler([](std::uint32_t) {});
    seam::setMessageBoxHandler([](const seam::MessageBoxRequest&) { return int(seam::vbOK); });
    transfertest::TransferWorld::prepareOdbc();
    const std::unique_ptr<testenv::FileSystemProfile> profile = testenv::fileSystemProfileFromTheEnvironment();

    double alone = 0;
    if (aloneToo) {
        Bench bench(cards, changed);
        bench.prepare();
        bool completed = false;
        alone = bench.timedTransfer(completed);
        std::printf("alone: re-run of %d cards in %.2f s: %s\n", cards, alone, completed ? "complete" : "FAILED");
    }
    Bench bench(cards, changed && scenario != "calls");
    bench.prepare();
    if (scenario == "calls") return countCalls(bench);
    if (scenario == "move") return moveBeforePut(bench);
    int status = 0;
    double seconds = 0;
    if (scenario == "edit" || scenario == "rename" || scenario == "in-place") {
        const Editing how = scenario == "rename" ? Editing::Rename : scenario == "in-place" ? Editing::InPlace : Editing::RenameOver;
        status = runAlongside(scenario.c_str(), bench, rate, how, std::chrono::milliseconds(pauseMs),
                              static_cast<std::size_t>(inFlight), seconds);
        if (aloneToo) std::printf("%s: the re-run took %.1fx the time it takes alone\n", scenario.c_str(), seconds / alone);
        return status;
    }
    const fs::path book = bench.book();
    if (scenario == "comes-back") {
        runAlongside("comes-back, alongside", bench, rate, Editing::ComesBack, {}, 1, seconds);
        bool completed = false;
        seconds = bench.timedTransfer(completed);
        return report("comes-back, then alone", bench, judge(book, bench.record(), bench.log(), bench.sharedAtStart()),
                      completed, seconds);
    }
    if (scenario == "held-open" || scenario == "held-open-kill") {
        const fs::path started = book.parent_path() / "writers-started.txt";
        std::mt19937 random(777);
        const auto upToTwoSeconds = [&] { return std::chrono::microseconds(1'000 + random() % 1'999'000); };
        if (scenario == "held-open-kill") {
            // Killed right after its first swap, the writer still holding the displaced file; the
            // next transfer starts at once, and the writer writes 1.5 s after it began.
            return runInterrupted("held-open-kill", bench, 10, true, [&](EditRecord& record, std::mt19937&) {
                auto killNext = std::make_shared<bool>(false);
                testenv::SystemCallHook hold = holdOpenAcrossSwaps(
                    book, record, started, [=](int swap) { return *killNext = swap == 1; },
                    [] { return std::chrono::microseconds(1'500'000); });
                return [=](const SystemCall& call) {
                    if (*killNext && call.kind == SystemCall::StatAt) ::kill(::getpid(), SIGKILL);
                    return hold(call);
                };
            }, [&] { waitForWriters(started, bench.record()); });
        }
        EditRecord record = bench.record();
        bool completed = false;
        {
            const testenv::ScopedSystemCallHook hook(holdOpenAcrossSwaps(
                book, record, started, [](int swap) { return (swap & (swap - 1)) == 0; }, upToTwoSeconds));
            seconds = bench.timedTransfer(completed);
        }
        std::printf("held-open: the run with writers holding contacts open: %s\n",
                    completed ? "complete" : ("did not complete: " + bench.lastCaption()).c_str());
        waitForWriters(started, record);
        seconds = bench.timedTransfer(completed);
        return report("held-open, then alone", bench, judge(book, record, bench.log(), bench.sharedAtStart()), completed,
                      seconds);
    }
    if (scenario == "move-kill") {
        const auto put = renamesOver(book) ? SystemCall::Rename : SystemCall::RenameExchange;
        return runInterrupted("move-kill", bench, 20, true, [&](EditRecord&, std::mt19937& random) -> testenv::SystemCallHook {
            auto puts = std::make_shared<int>(0);
            auto killNext = std::make_shared<bool>(false);
            const int at = 1 + static_cast<int>(random() % 40);
            return [=](const SystemCall& call) {
                if (*killNext) ::kill(::getpid(), SIGKILL);
                if (call.kind != put || call.name[0] != '.' || call.to[0] == '.' || ++*puts != at) return 0;
                std::error_code ec;
                fs::rename(book / call.to, book / ("moved-" + std::string(call.to)), ec);
                *killNext = true;
                return 0;
            };
        });
    }
    if (scenario == "kill") {
        return runInterrupted("kill", bench, 20, true, [&](EditRecord& record, std::mt19937& random) {
            return editBeforeSwap(book, record, 1 + static_cast<int>(random() % 40), [](const SystemCall& call, int) {
                // Right after the swap: the next call looks at what it displaced.
                if (call.kind == SystemCall::StatAt) ::kill(::getpid(), SIGKILL);
                return 0;
            });
        });
    }
    if (scenario == "swap-back") {
        return runInterrupted("swap-back", bench, 20, false, [&](EditRecord& record, std::mt19937& random) {
            return editBeforeSwap(book, record, 1 + static_cast<int>(random() % 40), [](const SystemCall& call, int after) {
                return call.kind == SystemCall::RenameExchange && after == 0 ? EIO : 0;  // the swap back
            });
        });
    }
    // third: at every 25th swap, their edit before it and a third program's before the swap back.
    EditRecord record = bench.record();
    int swaps = 0;
    long n = 0;
    std::optional<fs::path> pending;
    bool completed = false;
    {
        const testenv::ScopedSystemCallHook hook([&](const SystemCall& call) {
            if (call.kind != SystemCall::RenameExchange) return 0;
            if (pending) {
                const std::string edit = "third-" + std::to_string(++n);
                if (addNickname(*pending, edit)) record.add(*pending, edit);
                pending.reset();
            } else if (++swaps % 25 == 0) {
                const fs::path target = swapTarget(book, call);
                const std::string edit = "theirs-" + std::to_string(++n);
                if (addNickname(target, edit)) {
                    record.add(target, edit);
                    pending = target;
                }
            }
            return 0;
        });
        seconds = bench.timedTransfer(completed);
    }
    return report("third", bench, judge(book, record, bench.log(), bench.sharedAtStart()), completed, seconds);
}
